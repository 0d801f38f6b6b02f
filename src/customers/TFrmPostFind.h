#pragma once
#include <QDialog>
#include <QSqlRecord>

class QPushButton;
class QTableView;
class QueryModel;

// Picks one zip code row out of a district search; Enter or a double-click
// chooses, Esc or "취소" closes without a choice.
class TFrmPostFind : public QDialog
{
    Q_OBJECT
public:
    TFrmPostFind(QueryModel *result, QWidget *parent = nullptr);
    // Another register's columns: the captions of the first columns shown,
    // the others hidden.
    TFrmPostFind(QueryModel *result, const QStringList &captions, QWidget *parent = nullptr);

    QSqlRecord chosen() const { return m_chosen; }

    QTableView *DBGrid1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

public slots:
    void btnOkClick();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QueryModel *m_result;
    QSqlRecord m_chosen;
};
