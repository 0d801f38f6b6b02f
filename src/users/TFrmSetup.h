#pragma once
#include <QDialog>
#include <QMap>

class QComboBox;
class QLineEdit;
class QPushButton;

// "기초설정": the one settings row, and how many backup archives to keep
// (Tamvo.ini). "적용" posts (a value the row cannot take, a keep count that
// is not a whole number from 1, or a backup folder inside the data folder
// is refused with a message and nothing changes); any other close keeps
// the previous values.
class TFrmSetup : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSetup(QWidget *parent = nullptr);
    QWidget *control(const QString &field) const { return m_controls.value(field); }
    void setText(const QString &field, const QString &text);
    QPushButton *btnOk;
    QLineEdit *edtBackupKeep;
    // Text messages (Tamvo.ini and the keys file, see MessagingSettings).
    QComboBox *cmbMsgProvider;
    QLineEdit *edtMsgSender, *edtMsgOptOut, *edtSensServiceId, *edtSensAccessKey, *edtSensSecretKey;
    bool btnOkClick();

private:
    QMap<QString, QWidget *> m_controls;
    QVariant m_no;
};
