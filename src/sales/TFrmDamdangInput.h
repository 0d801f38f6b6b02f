#pragma once
#include "StaffRegister.h"
#include "widgets/ListWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;

// "담당자 등록": a staff member with birthday, phones, level and password.
// The password is typed twice and shown as "*"; both empty keeps the stored
// one. The stored password is never read into the dialog.
class TFrmDamdangInput : public EntryDialog
{
    Q_OBJECT
public:
    explicit TFrmDamdangInput(StaffEntry entry, QWidget *parent = nullptr);

    const StaffEntry &entry() const { return m_entry; }
    // Opens on the password fields with a line saying why (own password change).
    void focusPassword(const QString &notice);

protected:
    bool save() override;

private:
    void collect();
    void calendarChanged();

    StaffEntry m_entry;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_birthDay = nullptr;
    QComboBox *m_em = nullptr;
    QLineEdit *m_yBirthDay = nullptr;
    QLineEdit *m_tel1 = nullptr;
    QLineEdit *m_tel2 = nullptr;
    QLineEdit *m_handphone = nullptr;
    QComboBox *m_level = nullptr;
    QLineEdit *m_passwd = nullptr;
    QLineEdit *m_passwd2 = nullptr;
    QLabel *m_notice = nullptr;
};
