#pragma once
// Reader and writer of one comma-separated record at a time: texts in double quotes
// (a quote inside a text cannot be written and becomes an apostrophe), numbers as
// plain text, a line feed at the end. Readers append a line feed to every line they
// read, so that the last field is ended like the others.

#include <cstdint>
#include <string>

class CsvRecordParser {
public:
    CsvRecordParser() = default;
    // A delimiter of 0: texts are not delimited.
    CsvRecordParser(char separator, char delimiter) : m_separator(separator), m_delimiter(delimiter) {}

    // Each parse takes a field from the front of record. False when no field was taken;
    // a malformed record is reported through the message hook.
    bool Parse(std::string& record, std::string& text) const;
    bool ParseDouble(std::string& record, double& value) const;
    bool ParseLong(std::string& record, int32_t& value) const;

    bool AppendText(std::string& record, std::string text) const;
    // Turns a trailing separator into a line feed, else appends one.
    bool EndRecord(std::string& record) const;

private:
    std::size_t FindStop(const std::string& record) const;

    char m_separator = ',';
    char m_delimiter = '"';
};
