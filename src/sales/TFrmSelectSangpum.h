#pragma once
#include <QDialog>
#include <QSqlRecord>

class DataGrid;
class QueryModel;

// The product picker "상품 선택": the products whose code (or name)
// contains the text typed in the caller's field, every product for an empty
// text, ordered by that field. Enter or a double-click takes the current
// row and closes; Esc closes without. The caller says which target it fills:
//   1  the stock entry dialog
//   2  the sale and return dialog
// and fills its own fields from taken().
class TFrmSelectSangpum : public QDialog
{
    Q_OBJECT
public:
    TFrmSelectSangpum(int target, const QString &filter, bool byName, QWidget *parent = nullptr);
    ~TFrmSelectSangpum() override;

    // Opens the picker modally (through Prompt); the product taken, or an
    // empty record.
    static QSqlRecord choose(QWidget *parent, int target, const QString &filter, bool byName);

    int target() const { return m_target; }
    const QSqlRecord &taken() const { return m_taken; }
    DataGrid *grid() const { return m_grid; }

    void done(int result) override; // closes the query

private:
    void take();

    int m_target;
    QueryModel *m_query = nullptr;
    DataGrid *m_grid = nullptr;
    QSqlRecord m_taken;
};
