#pragma once
#include "DataGrid.h"
#include "data/Dm.h"

#include <QDialog>
#include <QFlags>
#include <QList>
#include <QPointer>

class QAction;
class QPushButton;
class QToolBar;
class QueryModel;

// The list window shared by the registers: a toolbar, a read-only grid over
// one table, the list keys, the delete question and the entry dialog hook.
// A register is a Shape (its differences) plus the few hooks it overrides:
//
//   class TFrmGift : public ListWindow {
//   public:
//       TFrmGift(QWidget *p) : ListWindow(shape(), p) {}
//   protected:
//       void onAdd() override { TFrmGiftInput d(0, this); runEntry(&d); }
//       void onEdit() override { TFrmGiftInput d(currentNum(), this); runEntry(&d); }
//   };
//
// Rows are known by the table's autoinc field `Num`. The grid reads its own
// query on Dm's connection; after a change the matching shared view of Dm
// (Shape::sharedView) is re-read too, so other screens see it. Needs Dm open.
class ListWindow : public QDialog
{
    Q_OBJECT
public:
    enum Command { CmdAdd = 0x1, CmdEdit = 0x2, CmdDelete = 0x4, CmdSearch = 0x8, CmdClose = 0x10 };
    Q_DECLARE_FLAGS(Commands, Command)
    // Keys the grid answers: Insert adds, Delete deletes, Enter edits, Esc
    // closes, Space searches, each only where the toolbar has the command
    // (Esc: closing). Esc closes the window only when listed. A double-click
    // on a row edits it like Enter.
    enum GridKey { KeyInsert = 0x1, KeyDelete = 0x2, KeyEnter = 0x4, KeyEsc = 0x8, KeySpace = 0x10 };
    Q_DECLARE_FLAGS(GridKeys, GridKey)

    struct Shape
    {
        QString table;             // SQL table name, e.g. "Sangpum"
        QString caption;           // window caption
        QList<GridColumn> columns; // shown fields in order; empty: all
        QString orderIndex;        // named index of the first order; empty: the primary key
        Commands commands = Commands(CmdAdd | CmdEdit | CmdDelete | CmdClose);
        // Every register answers the same keys by default.
        GridKeys keys = GridKeys(KeyInsert | KeyDelete | KeyEnter | KeyEsc | KeySpace);
        QString deleteQuestion;    // Yes/No question before a delete ("\r" line breaks)
        QueryModel *TDm::*sharedView = nullptr; // e.g. &TDm::DbSangpum
        QSize size = QSize(760, 480);
    };

    explicit ListWindow(const Shape &shape, QWidget *parent = nullptr);

    const Shape &shape() const { return m_shape; }
    DataGrid *grid() const { return m_grid; }
    QueryModel *model() const { return m_model; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *commandAction(Command c) const; // null when the toolbar lacks it

    bool hasRows() const;
    qint64 currentNum() const; // 0 when there is no current row
    QVariant currentValue(const QString &field) const;

    // Reads the table in a named index's order (empty: primary key), keeping the current row.
    void setOrder(const QString &indexName);
    QString order() const { return m_order; }
    // Re-reads the list and moves to the row with this Num (the current row's
    // when 0; the same position when that row is gone).
    void reload(qint64 num = 0);
    bool locate(const QString &field, const QVariant &value); // in the current order

public slots:
    void addRow();
    void editRow();   // nothing when the list is empty
    void deleteRow(); // nothing when the list is empty
    void searchRows();

signals:
    void rowsChanged(); // after a save or a delete

protected:
    // Hooks of a register. onEdit and mayDelete run only when there are rows.
    virtual void onAdd() {}
    virtual void onEdit() {}
    virtual void onSearch() {}
    // Refuses (after saying why) or allows a delete, before the question.
    virtual bool mayDelete() { return true; }
    // Sees every grid key before the standard ones; true takes it.
    virtual bool gridKey(QKeyEvent *event);

    // Runs an entry dialog modally through Prompt; after a save, re-reads the
    // list on the saved row. Returns the dialog's result.
    int runEntry(class EntryDialog *dialog);
    // Deletes the current row without asking (reports a storage error).
    bool removeCurrentRow();
    void tableChanged(qint64 num); // re-read list and shared view, then rowsChanged

    void keyPressEvent(QKeyEvent *event) override;

private:
    void onGridKey(QKeyEvent *event);
    void runQuery();

    Shape m_shape;
    QString m_order;
    QueryModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QToolBar *m_toolBar = nullptr;
    QHash<int, QAction *> m_actions;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(ListWindow::Commands)
Q_DECLARE_OPERATORS_FOR_FLAGS(ListWindow::GridKeys)

// The entry dialog of a row: fields laid out by the subclass, "확인" and
// "취소" below. Enter and the Down arrow move to the next field of a chain,
// the Up arrow to the previous one (combo boxes keep their arrows); Enter on
// the last field goes to "확인". F9 is "확인"; Esc and closing cancel.
//
// Nothing is written until "확인": accept() calls save(), which writes the
// row and returns true, or shows why not and returns false (the dialog
// stays open). Closing any other way leaves the table as it was.
class EntryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EntryDialog(QWidget *parent = nullptr);

    qint64 savedNum() const { return m_savedNum; } // Num of the saved row, 0 before
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    void accept() override;

protected:
    virtual bool save() = 0;
    void setSavedNum(qint64 num) { m_savedNum = num; }

    // The Enter order of the fields; several chains for several pages.
    void addFieldChain(const QList<QWidget *> &fields);
    // A row with "확인" and "취소", for the subclass's layout.
    QWidget *buttonRow();
    // Moves the focus to a field, switching to its page when it lies on a tab.
    static void focusField(QWidget *field);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool moveFrom(QWidget *field, int step);

    QList<QList<QWidget *>> m_chains;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_buttonRow = nullptr;
    qint64 m_savedNum = 0;
};
