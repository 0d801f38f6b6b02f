#include "DateField.h"
#include "common/TextUtil.h"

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
