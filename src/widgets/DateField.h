#pragma once
#include <QLineEdit>

// A "YYYY-MM-DD" date box with a mask. dateText() is empty for a blank box
// and otherwise the text as shown, blanks included, so a half-typed date can
// be told from none.
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    QString dateText() const;
    void setDateText(const QString &text);
    bool isBlank() const;
    bool isValidDate() const; // blank counts as not valid
};
