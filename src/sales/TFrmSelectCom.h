#pragma once
#include <QDialog>

class DataGrid;
class QLineEdit;
class QueryModel;

// The supplier picker "입고처 선택": suppliers by trade name; Enter or a
// double-click takes the current row and closes, Esc closes without.
// Characters typed into it are a supplier code: Enter takes the supplier
// with exactly that code; text that names none (a barcode scanned while the
// picker was up) closes it without a choice and goes back to the caller as
// typedText(), so no scan is lost in it.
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
    // `leftover`, when given, gets what was typed into the picker that
    // named no supplier.
    static bool choose(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox = nullptr,
                       QString *leftover = nullptr);
    // Enter in a supplier code box: a code typed exactly (letter case
    // ignored) is taken at once, its trade name put in the name box of the
    // target, and no picker opens; anything else opens the picker.
    static bool enterCode(QWidget *parent, int target, QLineEdit *codeBox, QLineEdit *nameBox = nullptr,
                          QString *leftover = nullptr);
    QString typedText() const { return m_typed; }

    int target() const { return m_target; }
    bool taken() const { return m_taken; }
    QString takenCode() const { return m_code; }
    QString takenName() const { return m_name; }
    DataGrid *grid() const { return m_grid; }

    void done(int result) override; // closes the query

private:
    void take();
    // Fills the boxes of the target; false when no supplier has the code.
    bool takeCode(const QString &code);

    int m_target;
    QLineEdit *m_codeBox;
    QLineEdit *m_nameBox;
    QueryModel *m_query = nullptr;
    DataGrid *m_grid = nullptr;
    QString m_code;
    QString m_name;
    bool m_taken = false;
    QString m_typed;
    class QLabel *m_typedLabel = nullptr;
};
