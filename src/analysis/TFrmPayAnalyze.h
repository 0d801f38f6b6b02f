#pragma once
#include "Settlement.h"
#include "SettlementChart.h"
#include "widgets/GridExport.h"

#include "widgets/PeriodWindow.h"

class DateField;
class QAction;
class QChart;
class QChartView;
class QComboBox;
class QTableView;
class QToolBar;
class SettlementModel;

// "결산 분석": the shop's transactions totalled over a period by day,
// month, weekday, customer and product, and the value of the stock; a
// grid with its total row and, beside it, the chart of the same rows.
class TFrmPayAnalyze : public PeriodWindow
{
    Q_OBJECT
public:
    explicit TFrmPayAnalyze(QWidget *parent = nullptr);
    ~TFrmPayAnalyze() override;

    QComboBox *cbKind = nullptr; // "선택하세요"
    DateField *sDate = nullptr, *eDate = nullptr;
    QAction *miSaveExcel, *miSaveText, *miSaveChart, *miPrint, *miPrintChart, *btnClose;
    QTableView *StringGrid = nullptr;
    QChartView *ChartView = nullptr;

    bool hasResult() const { return m_table.kind >= 0; }
    const SettlementTable &table() const { return m_table; }
    const SettlementChart &chartData() const { return m_chartData; }
    QChart *chart() const;

public slots:
    bool runKind(int kind);
    void miSaveExcelClick();
    void miSaveTextClick();
    void miSaveChartClick();
    void miPrintClick();
    void miPrintChartClick();

private:
    void showChart();
    QString askFileName(const QString &filter, const QString &title);
    void saveGrid(GridExport::Format format, const QString &filter, const QString &title);

    SettlementModel *m_model = nullptr;
    SettlementTable m_table;
    SettlementChart m_chartData;
};
