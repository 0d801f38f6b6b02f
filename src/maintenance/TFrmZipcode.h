#pragma once
#include "data/RowEditor.h"
#include "widgets/ListWindow.h"

class QLabel;
class QLineEdit;

// "우편번호 ": the zip code register, browsed, searched by town and
// corrected by hand. Grid keys Insert, Enter, Delete, Space and Esc.
class TFrmZipcode : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrmZipcode(QWidget *parent = nullptr);

    // "도로명 우편번호 가져오기": the post office's province files chosen in
    // a file dialog, imported one by one (each file whole or not at all).
    void chooseRoadFiles();
    // Imports the files and says what came in and what was refused.
    void importRoadFiles(const QStringList &files);
    QLabel *roadLabel() const { return m_roadLabel; }

protected:
    void onAdd() override;
    void onEdit() override;
    // Asks for a town and moves to the nearest match in town order; the
    // list stays in that order.
    void onSearch() override;

private:
    static Shape makeShape();
    void showRoadCount();
    QLabel *m_roadLabel = nullptr;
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
