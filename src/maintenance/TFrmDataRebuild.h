#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// "데이터 정리": checks the database and compacts it on "정리"; the gauge
// steps through the seventeen tables.
class TFrmDataRebuild : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(QWidget *parent = nullptr);

    QProgressBar *gauge() const { return m_gauge; }
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }

public slots:
    void btnSaveClick();
    void btnCloseClick();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    QProgressBar *m_gauge;
    QPushButton *m_btnSave;
    QPushButton *m_btnClose;
    bool m_busy = false;
};
