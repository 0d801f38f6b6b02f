/*
 * Customer find dialog. The user picks one of four criteria and types text; a number search goes
 * straight to that customer, while a phone or name search fills a list to pick from. Choosing a
 * customer makes it current in Dm and records its number before the dialog accepts. eventFilter
 * catches Enter and Escape in the edit and the grid. The criterion is read from the ini on opening
 * and written back through done whenever the dialog closes.
 */
#include "TFrmGoFind.h"
#include "CustomerSearch.h"
#include "CustomerService.h"
#include "ListGrid.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmGoFind::TFrmGoFind(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmGoFind"));
    setWindowTitle(QStringLiteral("고객찾기"));

    auto *box = new QGroupBox(QStringLiteral("찾을 조건"), this);
    auto *boxRow = new QHBoxLayout(box);
    rgCondition = new QButtonGroup(this);
    const char *choices[] = {"자택 전화", "이동 전화", "고객 성명", "고객 번호"};
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(choices[i]), box);
        // Click-only focus keeps keyboard focus off the radio buttons.
        rb->setFocusPolicy(Qt::ClickFocus);
        // Button ids match CustomerSearch::Criterion values 0..3.
        rgCondition->addButton(rb, i);
        boxRow->addWidget(rb);
    }
    boxRow->addStretch();
    // A click on a criterion goes straight back to typing.
    connect(rgCondition, &QButtonGroup::idClicked, this, [this] { edFind->setFocus(); });

    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    edFind->installEventFilter(this);
    btnFind = new QPushButton(QStringLiteral("검색"), this);
    btnSelect = new QPushButton(QStringLiteral("선택"), this);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    for (QPushButton *b : {btnFind, btnSelect, btnCancel})
        b->setAutoDefault(false);
    connect(btnFind, &QPushButton::clicked, this, &TFrmGoFind::btnFindClick);
    connect(btnSelect, &QPushButton::clicked, this, &TFrmGoFind::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_result = new QueryModel(Dm->db(), this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_result);
    SetupListGrid(DBGrid1);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmGoFind::btnSelectClick);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("찾을 내용"), this));
    findRow->addWidget(edFind, 1);
    findRow->addWidget(btnFind);
    findRow->addWidget(btnSelect);
    findRow->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(findRow);
    lay->addWidget(DBGrid1, 1);
    resize(640, 420);

    // An id the group lacks leaves no button checked, and criterion() then reads 0.
    setCriterion(CustomerSearch::loadCriterion());
    edFind->setFocus();
}

TFrmGoFind::~TFrmGoFind() = default;

int TFrmGoFind::criterion() const
{
    const int c = rgCondition->checkedId();
    // checkedId is -1 when nothing is checked, and that counts as home phone.
    return c < 0 ? 0 : c;
}

void TFrmGoFind::setCriterion(int c)
{
    if (QAbstractButton *b = rgCondition->button(c))
        b->setChecked(true);
}

void TFrmGoFind::closeList()
{
    m_result->closeQuery();
    m_listOpen = false;
}

bool TFrmGoFind::choose(const QString &gono)
{
    bool found = false;
    try {
        // When this returns false the dialog stays open and m_chosen keeps its previous value.
        found = Dm->setCurrentGono(gono);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    if (found)
        m_chosen = Dm->currentGono();
    return found;
}

void TFrmGoFind::btnFindClick()
{
    const QString text = CustomerSearch::cleanText(edFind->text());
    // Shows the cleaned text back in the edit: " O'Neil" becomes "ONeil".
    edFind->setText(text);
    if (text.isEmpty())
        return;
    const int c = criterion();
    if (c == CustomerSearch::Number) {
        CustomerSearch::NumberResult r;
        try {
            // The width setting is read on every number search, so a changed ReadEnd applies at
            // once.
            const int readEnd = CustomerService::readEnd(Dm->setupValue(QStringLiteral("ReadEnd")));
            r = CustomerSearch::findNumber(Dm->db(), text, readEnd);
        } catch (const DbError &e) {
            Prompt::error(this, e.message());
            return;
        }
        if (r.found == CustomerSearch::Found::Malformed) {
            Prompt::info(this, CustomerSearch::malformedText());
        } else if (r.found == CustomerSearch::Found::No) {
            Prompt::info(this, CustomerSearch::notFoundText());
        } else if (choose(r.gono)) {
            closeList();
            accept();
        }
        return;
    }
    try {
        CustomerSearch::openList(Dm->db(), *m_result, CustomerSearch::Criterion(c), text);
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return;
    }
    // Set only after the query opened; btnSelectClick and done rely on it.
    m_listOpen = true;
    const char *captions[] = {"고객번호", "성명", "자택전화", "이동전화", "직장전화"};
    const int widths[] = {8, 10, 15, 15, 15};
    const int cw = DBGrid1->fontMetrics().averageCharWidth();
    // Captions and widths go by column position, in the order Gono, gName, Tel1, HandPhone, Tel2.
    // Widths are in average characters plus 12 pixels: 8 characters at 7 pixels give 68.
    for (int i = 0; i < 5; ++i) {
        m_result->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(captions[i]));
        DBGrid1->setColumnWidth(i, widths[i] * cw + 12);
    }
    // Focus moves to the grid so that Enter there selects the first row at once.
    if (m_result->rowCount() > 0) {
        DBGrid1->setCurrentIndex(m_result->index(0, 0));
        DBGrid1->setFocus();
    }
}

void TFrmGoFind::btnSelectClick()
{
    if (!m_listOpen || m_result->rowCount() == 0)
        return;
    const QModelIndex cur = DBGrid1->currentIndex();
    // Without a current index the first row is taken.
    const int row = cur.isValid() ? cur.row() : 0;
    if (choose(m_result->value(row, QStringLiteral("Gono")).toString())) {
        closeList();
        accept();
    }
}

void TFrmGoFind::done(int r)
{
    // done runs for accept, reject and window close alike, so the criterion is saved on every
    // exit.
    CustomerSearch::saveCriterion(criterion());
    if (m_listOpen)
        closeList();
    QDialog::done(r);
}

bool TFrmGoFind::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Escape from either widget cancels the dialog before the widget itself sees the key.
        if (key == Qt::Key_Escape && (o == edFind || o == DBGrid1)) {
            reject();
            return true;
        }
        if (enter && o == edFind) {
            btnFindClick();
            // Clearing follows the search, so a failed number lookup or a finished list search
            // leaves the edit empty for new text.
            edFind->clear();
            return true;
        }
        if (enter && o == DBGrid1) {
            btnSelectClick();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
