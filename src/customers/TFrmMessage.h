#pragma once
#include <QDialog>
#include <QSqlRecord>

class QLabel;

// The greeting shown before a sale when the customer's birthday or
// anniversary of this year is near: borderless, in the middle of the screen.
class TFrmMessage : public QDialog
{
    Q_OBJECT
public:
    TFrmMessage(const QString &firstLine, const QString &secondLine, QWidget *parent = nullptr);

    QString firstLine() const;
    QString secondLine() const; // with "\r" where the text breaks

    // The greeting check before a sale: shows the greeting for the customer
    // when a date is within EventChk days of today. True when it was shown.
    static bool ShowFor(QWidget *parent, const QSqlRecord &customer);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_first;
    QString m_second;
};
