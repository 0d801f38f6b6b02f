#pragma once
#include <QDialog>
#include <QSqlRecord>

class QPushButton;
class QSqlQueryModel;
class QTableView;

// Picks one zip code row out of a district search; Enter or a double-click
// chooses, Esc or "취소" closes without a choice.
class TFrmPostFind : public QDialog
{
    Q_OBJECT
public:
    TFrmPostFind(QSqlQueryModel *result, QWidget *parent = nullptr);

    QSqlRecord chosen() const { return m_chosen; }

    QTableView *DBGrid1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void btnOkClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QSqlQueryModel *m_result;
    QSqlRecord m_chosen;
};
