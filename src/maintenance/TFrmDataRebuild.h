#pragma once
#include "widgets/BusyDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

// "데이터 정리": checks the database and compacts it on "정리"; the gauge
// steps through the seventeen tables.
class TFrmDataRebuild : public BusyDialog
{
    Q_OBJECT
public:
    explicit TFrmDataRebuild(QWidget *parent = nullptr);

    QProgressBar *gauge() const { return m_gauge; }
    QPushButton *btnSave() const { return m_btnSave; }
    QPushButton *btnClose() const { return m_btnClose; }

public slots:
    void btnSaveClick();


private:
    QProgressBar *m_gauge;
    QPushButton *m_btnSave;
    QPushButton *m_btnClose;
};
