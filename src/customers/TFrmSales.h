#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <functional>

class CustomerListModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;
class RowEditor;

// "상품 판매", the customer screen: every customer, the current one's totals
// and contact data, their transactions and consultations, and the toolbar
// that registers, changes and finds customers and starts the money dialogs.
// Opened modally from the main menu (needs Dm open).
class TFrmSales : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmSales(QWidget *parent = nullptr);
    ~TFrmSales() override;

    // Dialogs and devices that other parts supply. A toolbar button whose
    // action has no handler stays disabled. Sale, Saun and Inpay run the card
    // write-back afterwards; Sale shows the event greeting first.
    enum class Action { Sale, Saun, Inpay, Print, Delete, Read, Init, DeviceSetup, CardWriteBack, DeviceClose };
    using ActionHandler = std::function<void(TFrmSales &)>;
    static void setActionHandler(Action action, ActionHandler handler); // empty handler removes it
    static bool hasActionHandler(Action action);

    // Characters typed into the customer or consultation list since the
    // last complete reading.
    QString readerBuffer() const { return m_readerBuffer; }
    void clearReaderBuffer() { m_readerBuffer.clear(); }
    QString newCustomerName() const { return m_newCustomerName; }
    QPlainTextEdit *deviceLog() const { return Memo; }
    CustomerListModel *customerModel() const { return m_model; }
    int activationCount() const { return m_activations; }
    QString headCountText() const;

    // Makes the customer with this number current and shows it; false when
    // there is none.
    bool locateCustomer(const QString &gono);
    // Registration under a card number read by a reader (the number unchanged).
    void createCustomerFromCard(const QString &cardNo);
    // The sale for the current customer: greeting, sale dialog, card write-back.
    void saleAction();
    // The list that has the focus (customers, transactions or consultations);
    // null while the focus is on anything else of the screen.
    QTableView *focusedList() const { return m_lastList; }
    // The customer number in a card reading: `readEnd` characters from the
    // 1-based position `readStart` (fewer when the reading is shorter). The
    // settings as stored: an empty start is 1, an empty count 5.
    static QString cardNumber(const QString &reading, const QVariant &readStart, const QVariant &readEnd);

    QToolButton *btnInsert = nullptr;
    QToolButton *btnEdit = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnFind = nullptr;
    QToolButton *btnSales = nullptr;
    QToolButton *btnSaun = nullptr;
    QToolButton *btnInpay = nullptr;
    QToolButton *btnCounsell = nullptr;
    QToolButton *btnPrint = nullptr;
    QToolButton *btnRead = nullptr;
    QToolButton *btnInit = nullptr;
    QToolButton *btnQuit = nullptr;
    QLabel *lbCount = nullptr;

    QTableView *DBGrid = nullptr;  // customers
    QTableView *DBGrid2 = nullptr; // transactions
    QTableView *DBGrid3 = nullptr; // consultations
    QTabWidget *PageControl1 = nullptr;
    QPlainTextEdit *Memo = nullptr; // device log, hidden at start
    QLabel *lbOutpay = nullptr;       // "매출금액": shows the log
    QLabel *lbBonusJanPay = nullptr;  // "적립금액": hides it
    QLineEdit *edOutpay = nullptr;
    QLineEdit *edBonusJanPay = nullptr;
    QLineEdit *edIncount = nullptr;
    QLineEdit *edMiPay = nullptr;
    QLineEdit *edFirstDate = nullptr;
    QLineEdit *edLastDate = nullptr;
    QLineEdit *edTel1 = nullptr;
    QLineEdit *edHandPhone = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr; // the customer's memo

signals:
    // Enter pressed in a list with characters in the reader buffer; the
    // buffer is emptied right after. The screen itself handles it with
    // completeReading().
    void readingComplete(const QString &buffer);

public slots:
    void btnInsertClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnFindClick();
    void btnSalesClick();
    void btnSaunClick();
    void btnInpayClick();
    void btnCounsellClick();
    void btnPrintClick();
    void btnReadClick();
    void btnInitClick();
    void btnQuitClick();
    void FormActivate();
    void showSaleDetail();
    // A whole card reading: its customer becomes current and the sale
    // starts, or, for a number nobody has, registration is offered. The
    // reader buffer is empty afterwards whatever came of it.
    void completeReading(const QString &reading);
    void done(int r) override;

protected:
    bool event(QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QToolButton *toolButton(const char *name, const QString &caption, const QString &hint, int icon);
    QToolBar *buildToolbar(); // the head count and the screen's buttons
    void buildLists();        // customers, their transactions and consultations
    QWidget *buildSummary();
    void createCustomer(const QString &gono, const QString &name, bool numberHandedOut);
    void runCustomerEntry(RowEditor &rec, bool numberHandedOut = false);
    void runAction(Action a);
    void moneyAction(Action a);
    void afterDialog();
    void onListRowChanged(int row);
    void onCurrentCustomerChanged(const QString &gono);
    void showSummary();
    void updateHeadCount();
    void payColumns();
    void yeyakColumns();
    bool gridKey(QTableView *grid, QKeyEvent *k);
    bool hasCustomers() const;

    CustomerListModel *m_model = nullptr;
    QTableView *m_lastList = nullptr;
    QString m_readerBuffer;
    QString m_newCustomerName;
    bool m_syncing = false;
    int m_activations = 0;
};
