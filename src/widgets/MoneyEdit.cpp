#include "MoneyEdit.h"
#include "common/TextUtil.h"

#include <QTimer>
#include <cmath>

MoneyEdit::MoneyEdit(QWidget *parent, const QString &format)
    : QLineEdit(parent), m_format(format)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MoneyEdit::setWholeNumbers(bool whole)
{
    m_whole = whole;
    setValue(value());
}

void MoneyEdit::setFormat(const QString &format)
{
    m_format = format;
    const QVariant v = value();
    setValue(v);
}

QString MoneyEdit::plain(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

void MoneyEdit::display(const QString &text)
{
    m_shown = text;
    setText(text);
}

void MoneyEdit::setValue(const QVariant &v)
{
    double d = 0;
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        m_value = QVariant();
        display(QString());
        return;
    }
    bool ok = false;
    d = v.toDouble(&ok);
    if ((!ok && !ParseNumber(v.toString(), &d)) || !std::isfinite(d)) {
        // Not a number: keep the text so value() hands it on for the check.
        m_value = QVariant();
        m_shown.clear();
        setText(v.toString());
        return;
    }
    if (m_whole)
        d = std::round(d);
    m_value = d;
    display(hasFocus() ? plain(d) : FormatNumber(d, m_format));
}

QVariant MoneyEdit::value() const
{
    const QString t = text();
    if (t == m_shown)
        return m_value;
    if (t.trimmed().isEmpty())
        return QVariant();
    double d = 0;
    // "inf", "nan" and the like are handed on as text, to be refused.
    if (ParseNumber(t, &d) && std::isfinite(d))
        return m_whole ? std::round(d) : d;
    return t;
}

bool MoneyEdit::isNumber() const
{
    return value().typeId() == QMetaType::Double;
}

void MoneyEdit::focusInEvent(QFocusEvent *event)
{
    const QVariant v = value();
    if (v.isNull() || v.typeId() == QMetaType::Double) {
        m_value = v;
        display(v.isNull() ? QString() : plain(v.toDouble()));
    }
    QLineEdit::focusInEvent(event);
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void MoneyEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const QVariant v = value();
    if (v.isNull() || v.typeId() == QMetaType::Double) {
        m_value = v;
        display(v.isNull() ? QString() : FormatNumber(v.toDouble(), m_format));
    }
}
