#pragma once
#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableView;
class QueryModel;

// "고객찾기": finds a customer by home phone, mobile phone, name or number and
// makes the chosen one current. Closing without a choice leaves the current
// customer as it was.
class TFrmGoFind : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmGoFind(QWidget *parent = nullptr);
    ~TFrmGoFind() override;

    int criterion() const;
    void setCriterion(int c);
    QString chosenGono() const { return m_chosen; }
    QueryModel *resultModel() const { return m_result; }

    QButtonGroup *rgCondition = nullptr; // "찾을 조건"
    QLineEdit *edFind = nullptr;
    QPushButton *btnFind = nullptr;   // "검색"
    QPushButton *btnSelect = nullptr; // "선택"
    QPushButton *btnCancel = nullptr; // "취소"
    QTableView *DBGrid1 = nullptr;

public slots:
    void btnFindClick();
    void btnSelectClick();
    void done(int r) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void closeList();
    bool choose(const QString &gono);

    QueryModel *m_result = nullptr;
    QString m_chosen;
    bool m_listOpen = false;
};
