#pragma once
#include <QLineEdit>

// A "YYYY-MM-DD" date box with a mask. dateText() is empty for a blank box
// and otherwise the text as shown, blanks included, so a half-typed date can
// be told from none.
//
// A stored date never turns into nothing by accident: letters and other
// non-digits are ignored instead of wiping a selected date, and clearing is
// a deliberate act, Delete (or Backspace) on a blank mask or on the whole
// date selected, which emits cleared().
class DateField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);
    QString dateText() const;
    void setDateText(const QString &text);
    bool isBlank() const;
    bool isValidDate() const; // blank counts as not valid

    // The field's name in messages.
    void setCaption(const QString &caption) { m_caption = caption; }
    QString caption() const { return m_caption; }
    // Blank or a whole date: true. Otherwise says so, naming the field, and
    // puts the focus back in it.
    bool checkEntry(QWidget *parent);
    static QString invalidText(const QString &caption); // "생일을(를) 바르게 입력하세요. …"

signals:
    void cleared();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool wholeSelected() const;

    QString m_caption;
};
