/*
 * Builds the staff entry dialog from a StaffEntry. Each text box starts with the entry's stored
 * value and, when the Damdang table defines that field as text, is held to the field's byte size.
 * Changing the calendar combo runs calendarChanged: it pushes the typed birthdays into the entry,
 * lets the entry switch calendar and shows the recomputed this-year birthday. On save, collect
 * copies every box into m_entry, the entry saves itself with both password texts, and the password
 * boxes are cleared only if that succeeds. focusPassword shows an optional notice above the form
 * and moves focus to the first password box.
 */
#include "TFrmDamdangInput.h"
#include "ReportOutcome.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/TableDefs.h"
#include "users/Session.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFrmDamdangInput::TFrmDamdangInput(StaffEntry entry, QWidget *parent)
    : EntryDialog(parent), m_entry(std::move(entry))
{
    setWindowTitle(QStringLiteral("담당자 등록"));
    // Boxes are sized by character count, width = cw × chars + 12; with an average width of 7 px a
    // 20-char box is 152 px wide.
    const int cw = fontMetrics().averageCharWidth();
    // An empty field name gives an unbound box, used for the password boxes: no stored text is
    // read into it and no byte limit is set.
    auto edit = [&](const char *name, const QString &field, int chars) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (!field.isEmpty()) {
            e->setText(m_entry.value(field).toString());
            // The byte limit is set only when the table defines this field and the field is text;
            // otherwise the box takes any length.
            if (const FieldDef *f = FindTable(QStringLiteral("Damdang"))->field(field); f && f->isText())
                LimitBytes(e, f->size, Database::fieldLabel(*f));
        }
        e->setFixedWidth(cw * chars + 12);
        return e;
    };
    m_name = edit("edtName", QStringLiteral("dName"), 20);
    m_birthDay = edit("edtBirthDay", QStringLiteral("BirthDay"), 12);
    m_birthDay->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_em = new QComboBox(this);
    m_em->setObjectName(QStringLiteral("cbEm"));
    m_em->addItems({QStringLiteral("양"), QStringLiteral("음")});
    // findText gives -1 when the stored value matches neither item, so the combo shows no choice
    // and collect leaves Em as stored.
    m_em->setCurrentIndex(m_em->findText(m_entry.value(QStringLiteral("Em")).toString()));
    m_yBirthDay = edit("edtYBirthDay", QStringLiteral("YBirthDay"), 12);
    m_tel1 = edit("edtTel1", QStringLiteral("Tel1"), 16);
    m_tel2 = edit("edtTel2", QStringLiteral("Tel2"), 16);
    m_handphone = edit("edtHandphone", QStringLiteral("handphone"), 16);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("cbLevel"));
    m_level->addItems({kLevelMaster, kLevelRestricted, kLevelNone});
    const QString level = m_entry.value(QStringLiteral("Level")).toString();
    // A stored level outside the three known ones is added as an item so findText below can select
    // it; an empty level leaves the index at -1, and collect then keeps Level unchanged.
    if (!level.isEmpty() && m_level->findText(level) < 0)
        m_level->addItem(level); // an unknown level stays as stored
    m_level->setCurrentIndex(m_level->findText(level));
    // Whether the level can be changed is decided by the entry, not by the dialog.
    m_level->setEnabled(m_entry.levelEditable());
    m_level->setFixedWidth(cw * 16 + 12);
    m_passwd = edit("edtPasswd", QString(), 20);
    m_passwd2 = edit("edtPasswd2", QString(), 20);
    // Both password boxes mask what is typed, and the input method is switched off so keys go in
    // directly with no composition.
    for (QLineEdit *p : {m_passwd, m_passwd2}) {
        p->setEchoMode(QLineEdit::Password);
        p->setAttribute(Qt::WA_InputMethodEnabled, false);
    }
    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("lblNotice"));
    m_notice->setWordWrap(true);
    // The notice stays hidden until focusPassword gives it a non-empty text.
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; border: 1px solid #e0c060; padding: 6px; }"));
    m_notice->hide();

    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("담당성명"), m_name);
    auto *birth = new QHBoxLayout;
    birth->addWidget(m_birthDay);
    birth->addWidget(m_em);
    birth->addStretch(1);
    form->addRow(QStringLiteral("생일"), birth);
    form->addRow(QStringLiteral("금년생일"), m_yBirthDay);
    form->addRow(QStringLiteral("전화번호1"), m_tel1);
    form->addRow(QStringLiteral("전화번호2"), m_tel2);
    form->addRow(QStringLiteral("이동전화"), m_handphone);
    form->addRow(QStringLiteral("사용권한"), m_level);
    form->addRow(QStringLiteral("비밀번호"), m_passwd);
    form->addRow(QStringLiteral("확인"), m_passwd2);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 12);
    lay->addWidget(m_notice);
    lay->addLayout(form);
    lay->addSpacing(6);
    lay->addWidget(buttonRow());

    // Enter, Up and Down move through the boxes in this order, which is the order of the form's
    // rows.
    addFieldChain({m_name, m_birthDay, m_em, m_yBirthDay, m_tel1, m_tel2, m_handphone, m_level, m_passwd, m_passwd2});
    // Connected only after the initial setCurrentIndex, so opening the dialog does not run
    // calendarChanged.
    connect(m_em, &QComboBox::currentIndexChanged, this, &TFrmDamdangInput::calendarChanged);
    m_name->setFocus();
}

void TFrmDamdangInput::focusPassword(const QString &notice)
{
    m_notice->setText(notice);
    // An empty notice hides the label again.
    m_notice->setVisible(!notice.isEmpty());
    focusField(m_passwd);
}

void TFrmDamdangInput::calendarChanged()
{
    // The typed birthdays go into the entry first so setCalendar works on what is on screen, not
    // on the values the dialog opened with.
    m_entry.setValue(QStringLiteral("BirthDay"), m_birthDay->text());
    m_entry.setValue(QStringLiteral("YBirthDay"), m_yBirthDay->text());
    m_entry.setCalendar(m_em->currentText());
    // The this-year birthday box shows whatever the entry holds after the calendar switch.
    m_yBirthDay->setText(m_entry.value(QStringLiteral("YBirthDay")).toString());
}

void TFrmDamdangInput::collect()
{
    m_entry.setValue(QStringLiteral("dName"), m_name->text());
    m_entry.setValue(QStringLiteral("BirthDay"), m_birthDay->text());
    // An index of -1 means no known choice is shown; the stored value is then kept.
    if (m_em->currentIndex() >= 0)
        m_entry.setValue(QStringLiteral("Em"), m_em->currentText());
    m_entry.setValue(QStringLiteral("YBirthDay"), m_yBirthDay->text());
    m_entry.setValue(QStringLiteral("Tel1"), m_tel1->text());
    m_entry.setValue(QStringLiteral("Tel2"), m_tel2->text());
    m_entry.setValue(QStringLiteral("handphone"), m_handphone->text());
    if (m_level->currentIndex() >= 0)
        m_entry.setValue(QStringLiteral("Level"), m_level->currentText());
}

bool TFrmDamdangInput::save()
{
    collect();
    // Both password texts go to the entry, which compares them and decides what to store.
    const Outcome o = m_entry.save(m_passwd->text(), m_passwd2->text());
    if (!o.ok()) {
        ReportOutcome(this, o);
        return false;
    }
    // Cleared only after a successful save, so a failed attempt leaves the typed passwords for
    // correction.
    m_passwd->clear();
    m_passwd2->clear();
    setSavedNum(m_entry.num());
    try {
        // The check for a missing password may throw; it is caught so that a save that already
        // succeeded still returns true.
        if (!m_entry.hasPassword())
            Prompt::info(this, StaffRegister::noPasswordMessage());
    } catch (const DbError &) {
        // saved; the warning is only a help
    }
    return true;
}
