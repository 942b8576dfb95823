#pragma once
// The one place faults caught around risky work go: the place's name and the
// exception's text are logged and handed to the handler the shell installs,
// which tells the user and offers to keep the modified drawings. The in-memory
// error log of the user's last actions keeps its newest lines only.

#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kErrorLogLines = 200;

// Appends a line to the error log; the oldest line goes past kErrorLogLines.
void AddLogLine(std::string_view line);
std::vector<std::string> ErrorLogLines();
void ClearErrorLog();
// Hands each line, oldest first, to visit without taking the lock or allocating:
// for a fatal-signal handler that writes the log while the program ends.
void VisitErrorLogUnlocked(void (*visit)(const char* text, std::size_t size, void* context), void* context);

// place: "Class::Method" of the catching code; what: the exception's text;
// savedFiles, when given, receives the files the handler wrote.
using CaughtExceptionHandler =
    std::function<void(std::string_view place, std::string_view what, std::vector<std::filesystem::path>* savedFiles)>;
// Installs the handler (an empty one restores the default) and returns the previous one.
CaughtExceptionHandler SetCaughtExceptionHandler(CaughtExceptionHandler handler);

// Logs the place and the text, then calls the handler. Without one installed
// the user is told through the reporter ("Impossible to apply the command").
void HandleCaughtException(std::string_view place, const std::exception& error,
                           std::vector<std::filesystem::path>* savedFiles = nullptr);
// For exceptions that are not std::exception.
void HandleCaughtException(std::string_view place, std::string_view what,
                           std::vector<std::filesystem::path>* savedFiles = nullptr);
