#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class QueryModel;

// The supplier picker "입고처 선택": suppliers by trade name; Enter or a
// double-click takes the current row and closes, Esc closes without.
// The caller says which target it fills:
//   0  the product entry's supplier code box (code only)
//   1  the stock receiving list's code and trade name boxes
//   2  the stock entry dialog's code and trade name boxes
class TFrmSelectCom : public QDialog
{
    Q_OBJECT
public:
    TFrmSelectCom(int target, QLineEdit *codeBox, QLineEdit *nameBox = nullptr, QWidget *parent = nullptr);
    ~TFrmSelectCom() override;

    // Opens the picker modally (through Prompt) and fills the boxes of the
    // target. True when a supplier was taken.
    static bool choose(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox = nullptr);

    int target() const { return m_target; }
    bool taken() const { return m_taken; }
    QString takenCode() const { return m_code; }
    QString takenName() const { return m_name; }
    DataGrid *grid() const { return m_grid; }

    void done(int result) override; // closes the query

private:
    void take();

    int m_target;
    QLineEdit *m_codeBox;
    QLineEdit *m_nameBox;
    QueryModel *m_query = nullptr;
    DataGrid *m_grid = nullptr;
    QString m_code;
    QString m_name;
    bool m_taken = false;
};
