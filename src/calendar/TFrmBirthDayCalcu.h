#pragma once
#include "SolarLunar.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class TDm;

// "금년 생일 정리": recomputes every customer's yearly birthday and
// anniversary dates and age (BirthDayRollover) with a progress gauge.
// Open it modally through Prompt::execDialog.
class TFrmBirthDayCalcu : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmBirthDayCalcu(QWidget *parent = nullptr, TDm *dm = nullptr); // null: the program's Dm

    QProgressBar *bar1 = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    TSolarLunar SolarLunar1;

    bool isRunning() const { return m_running; }

public slots:
    void btnOkClick();
    void reject() override;

private:
    TDm *m_dm;
    QLabel *m_label = nullptr;
    bool m_running = false;
};
