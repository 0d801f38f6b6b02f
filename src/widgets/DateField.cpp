#include "DateField.h"
#include "Prompt.h"
#include "common/TextUtil.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

DateField::DateField(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("9999-99-99; "));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000-00-0000")) + 16);
}

bool DateField::isBlank() const
{
    for (const QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

QString DateField::dateText() const
{
    return isBlank() ? QString() : displayText();
}

void DateField::setDateText(const QString &text)
{
    setText(text.trimmed());
}

bool DateField::isValidDate() const
{
    return !isBlank() && IsValidDateText(displayText()) && ParseDateText(displayText()).isValid();
}

QString DateField::invalidText(const QString &caption)
{
    return QStringLiteral("%1을(를) 바르게 입력하세요.\r\r예) 1980-05-05").arg(caption);
}

bool DateField::checkEntry(QWidget *parent)
{
    if (isBlank() || isValidDate())
        return true;
    Prompt::error(parent, invalidText(m_caption.isEmpty() ? QStringLiteral("날짜") : m_caption));
    return false;
}

bool DateField::wholeSelected() const
{
    return hasSelectedText() && selectionLength() >= int(displayText().size());
}

void DateField::inputMethodEvent(QInputMethodEvent *event)
{
    // Hangul or other composed text over a selected date: ignored like a letter.
    for (const QChar c : event->commitString())
        if (!c.isDigit()) {
            event->accept();
            return;
        }
    QLineEdit::inputMethodEvent(event);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (key == Qt::Key_Delete || key == Qt::Key_Backspace) && (isBlank() || wholeSelected())) {
        event->accept();
        const bool had = !isBlank();
        clear();
        if (had || key == Qt::Key_Delete)
            emit cleared();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        // Only digits and dashes: anything else would blank the mask.
        const QString t = QGuiApplication::clipboard()->text().trimmed();
        for (const QChar c : t)
            if (!c.isDigit() && c != QLatin1Char('-')) {
                event->accept();
                return;
            }
    }
    const QString text = event->text();
    if (plain && !text.isEmpty() && text.at(0).isPrint()) {
        for (const QChar c : text)
            if (!c.isDigit()) {
                event->accept(); // a letter never replaces the date
                return;
            }
    }
    QLineEdit::keyPressEvent(event);
}
