#pragma once
#include "AnalysisFilter.h"
#include "data/AnalysisQueries.h"

#include "widgets/PeriodWindow.h"
#include <functional>

class DataGrid;
class DateField;
class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QToolBar;
class QueryModel;

// "고객 분석": the eight analysis queries with range conditions on any
// column, one sort, hidden columns and layouts kept per kind, printing,
// export, and the customers handed to messages, e-mail and labels.
class TFrmAnalyze : public PeriodWindow
{
    Q_OBJECT
public:
    explicit TFrmAnalyze(QWidget *parent = nullptr);
    ~TFrmAnalyze() override;

    // Where the customers of a result go. The app layer installs the
    // message and e-mail screens; labels open "DM 라벨 출력" unless replaced.
    // The action gets the filled recipient list (at least one row).
    enum class SendTo { Email, Message, Labels };
    using SendAction = std::function<void(QWidget *parent, QueryModel &recipients)>;
    static void setSendAction(SendTo target, SendAction action);
    static QString sendCaption(SendTo target);

    QComboBox *cbKind = nullptr; // "선택하세요"
    DateField *sDate = nullptr, *eDate = nullptr;
    QAction *btnSearch, *btnMessage, *btnSave, *btnPrint, *btnClose;
    QLabel *lbCount = nullptr; // "자료수 : n"
    DataGrid *DBGrid = nullptr;
    QListWidget *lbFilter = nullptr; // the condition panel
    QMenu *PopupMenu = nullptr;
    QAction *miFilter, *miFilterClear, *miHide, *miShowAll, *miSortAsc, *miSortDesc, *miEmail, *miMessage, *miLabel;

    bool hasResult() const { return m_shownKind >= 0; }
    int shownKind() const { return m_shownKind; }
    const TMyCollection &filters() const { return m_filters; }
    qint64 shownCount() const { return m_count; }
    // The page title of the shown result.
    QString printTitle() const;
    static QString layoutKey(int kind); // "A" + caption

public slots:
    void btnSearchClick();
    void miFilterClick();
    void miFilterClearClick();
    void miHideClick();
    void miShowAllClick();
    void miSortAscClick();
    void miSortDescClick();
    void miEmailClick();
    void miMessageClick();
    void miLabelClick();
    void btnSaveClick();
    void btnPrintClick();
    void done(int result) override; // keeps the column layout

private:
    bool run(int kind, bool keepShownLayout);
    void refreshPanel();
    void sortBy(bool descending);
    void sendTo(SendTo target);
    int selectedColumn() const; // index in the kind's columns, -1 when none
    void saveLayout();

    TMyCollection m_filters;
    QString m_sortField;
    bool m_descending = false;
    int m_shownKind = -1;
    qint64 m_count = 0;
    AnalysisQueries::Request m_shown; // what the grid shows
};
