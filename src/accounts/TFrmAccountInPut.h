#pragma once
#include "data/RowEditor.h"

#include <QDialog>

class DataGrid;
class DateField;
class MoneyEdit;
class QLineEdit;
class QPushButton;
class QueryModel;

// "출납": one cash book entry, with the account codes beside it. "계속F8"
// saves and starts the next entry on the same date, "저장F9" saves and
// closes, "취 소" drops the entry being typed. Every save recomputes the
// running balances with it.
class TFrmAccountInPut : public QDialog
{
    Q_OBJECT
public:
    // num 0: a new entry dated today; otherwise edits entry num (throws
    // DbError when it is gone).
    explicit TFrmAccountInPut(qint64 num, QWidget *parent = nullptr);

    DateField *edDate;
    QLineEdit *edCode, *edName, *edText, *edBigo;
    MoneyEdit *edIn, *edOut;
    QPushButton *btnNext, *btnSave, *btnCancel;
    DataGrid *codeGrid;
    int savedCount() const { return m_saved; }

public slots:
    bool btnNextClick();  // 계속F8
    bool btnSaveClick();  // 저장F9
    void codeTyped();     // moves the code list to the nearest code
    void takeCode(bool zeroAmounts);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool postEntry();
    void startNew(const QString &date);
    void showRow();
    QString currentKind() const;

    RowEditor m_row;
    QueryModel *m_codes = nullptr;
    QList<QWidget *> m_order;
    int m_saved = 0;
};
