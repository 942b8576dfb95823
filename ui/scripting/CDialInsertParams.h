#pragma once
// The values of a script function's parameters, asked before the run. Each
// value goes into the call exactly as typed (an expression of the script's
// language); OK gives them joined by ", ", empty ones included.

#include "ui/framework/CContextDialog.h"

#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTimer;

class CDialInsertParams : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 292;
    enum ControlId { kHeader = 1754, kList = 1191, kName = 1756, kValue = 1755, kNext = 1008 };

    CDialInsertParams(const std::string& header, const std::vector<std::string>& names, QWidget* parent = nullptr);
    // The values joined after OK; empty until then.
    const std::string& GetResult() const { return m_result; }

    void accept() override;

private:
    void SelectRow(int row);
    void OnNext();

    QLabel* m_header;
    QTreeWidget* m_list;
    QLabel* m_name;
    QLineEdit* m_value;
    QTimer* m_focusTimer;
    int m_current = -1;
    std::string m_result;
};

// Values joined as the call line takes them.
std::string JoinParameterValues(const std::vector<std::string>& values);
