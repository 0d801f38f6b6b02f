#pragma once
#include <QDialog>
#include <QMap>

class QComboBox;
class QGroupBox;
class QLabel;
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
    // A settings field's box, registered under its field and in the key order.
    QLineEdit *edit(const QString &field, int width);
    QComboBox *combo(const QString &field, const QStringList &items);
    QLabel *label(const QString &text);
    QGroupBox *buildReader();    // " 리더기 설정 "
    QGroupBox *buildRates();     // "적립율 설정"
    QGroupBox *buildOther();     // "기타 설정"
    QGroupBox *buildDownload();  // read-only download server and key
    QGroupBox *buildMessaging(); // "문자 발송 설정"
    void loadValues();

    QMap<QString, QWidget *> m_controls;
    QList<QWidget *> m_order; // Enter moves through these
    QVariant m_no;
};
