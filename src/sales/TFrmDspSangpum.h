#pragma once
#include <QDialog>

class DataGrid;
class QueryModel;

// "상품찾기": the products whose name contains a text. Enter or a
// double-click on a row, or "확인", closes with OK; Esc cancels.
class TFrmDspSangpum : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmDspSangpum(const QString &name, QWidget *parent = nullptr);

    QString chosenCode() const; // SangCode of the current row, empty when none
    DataGrid *grid() const { return m_grid; }

private:
    QueryModel *m_query = nullptr;
    DataGrid *m_grid = nullptr;
};
