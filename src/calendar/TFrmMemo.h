#pragma once
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// "메모": the memo of one day, edited as lines. Esc, "취소" or Alt+Enter in
// the text close it without saving. Its bounds are kept per user.
class TFrmMemo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmMemo(QWidget *parent = nullptr);
    ~TFrmMemo() override;

    void setLines(const QStringList &lines);
    QStringList lines() const;

    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
