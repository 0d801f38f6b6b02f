#pragma once
#include <QLineEdit>
#include <QVariant>

// A number box for money, counts and rates. Away from the focus it shows the
// value in its display format (",0;-,0" by default, ",0.0" for rates); on
// entering it drops the thousands separators so the number edits plainly.
// The exact value is kept: a rate of 12.25 shown as "12.3" is still 12.25.
//
// value() is what a row stores: a double, a null QVariant for an empty box,
// or the text as typed when it is not a finite number, so that the database layer's
// check refuses it with its Korean message naming the field.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget *parent = nullptr, const QString &format = QStringLiteral(",0;-,0"));

    void setFormat(const QString &format);
    QString format() const { return m_format; }

    // Counts: a typed 1.5 becomes 2, shown and stored alike, so what is
    // saved is what the box shows.
    void setWholeNumbers(bool whole);

    void setValue(const QVariant &value); // a number, numeric text or null
    QVariant value() const;
    bool isNumber() const; // holds a number (an empty box does not)

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void display(const QString &text);
    static QString plain(double v);

    QString m_format;
    QVariant m_value; // null or double
    QString m_shown;  // the text last put in the box for m_value
    bool m_whole = false;
};
