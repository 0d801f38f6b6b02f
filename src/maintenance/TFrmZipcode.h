#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class QLineEdit;

// "우편번호 ": the zip code register, browsed, searched by town and
// corrected by hand. Grid keys Insert, Enter, Delete, Space and Esc.
class TFrmZipcode : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmZipcode(QWidget *parent = nullptr);

protected:
    void onAdd() override;
    void onEdit() override;
    // Asks for a town and moves to the nearest match in town order; the
    // list stays in that order.
    void onSearch() override;

private:
    static Shape makeShape();
};

// "우편번호 수정": one entry of the register, for adding and correcting.
class TFrmZipcodeInput : public EntryDialog
{
    Q_OBJECT
public:
    // num 0 adds an entry; otherwise edits row num (throws DbError when it is gone).
    explicit TFrmZipcodeInput(qint64 num, QWidget *parent = nullptr);

    QLineEdit *field(const QString &name) const; // by table field, e.g. "Dong"

protected:
    bool save() override;

private:
    RowEditor m_row;
    QList<QPair<QString, QLineEdit *>> m_fields;
};
