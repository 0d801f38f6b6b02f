#include "TFrmGoInput.h"
#include "CustomerService.h"
#include "widgets/DateField.h"
#include "TFrmGonoEdit.h"
#include "TFrmPostFind.h"
#include "ZipcodeLookup.h"
#include "common/TextUtil.h"
#include "data/Dm.h"
#include "data/QueryModel.h"
#include "data/StaffQueries.h"
#include "data/TableDefs.h"
#include "data/ZipcodeQueries.h"
#include "widgets/LimitBytes.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kPostHint = QStringLiteral("<- 도로명(건물번호)이나 읍면동을 입력한후 엔터하세요");

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget *w : widgets)
        h->addWidget(w);
    if (stretch)
        h->addStretch();
    return h;
}

void skipByTab(QWidget *w)
{
    w->setFocusPolicy(Qt::ClickFocus);
}

// A list keeps a value that is not among its items, so nothing is lost.
void selectText(QComboBox *c, const QString &text)
{
    if (text.isEmpty()) {
        c->setCurrentIndex(-1);
        return;
    }
    int i = c->findText(text);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}
} // namespace

TFrmGoInput::TFrmGoInput(RowEditor &customer, QWidget *parent)
    : EntryDialog(parent), m_customer(customer)
{
    setObjectName(QStringLiteral("FrmGoInput"));
    setWindowTitle(QStringLiteral("고객정보 [등록/수정]"));

    btnOk = okButton();
    btnCancel = cancelButton();
    btnOk->setToolTip(QStringLiteral("단축키 : F9"));
    btnCancel->setToolTip(QStringLiteral("단축키 : ESC"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildPersonalTab();
    buildWorkTab();
    buildAccountTab();
    buildMemoTab();

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addWidget(buttonRow());

    loadFields();
    connect(cbBEm, &QComboBox::currentIndexChanged, this, &TFrmGoInput::birthdayKindChanged);
    connect(cbMEm, &QComboBox::currentIndexChanged, this, &TFrmGoInput::anniversaryKindChanged);
    for (DateField *d : {edBirthDay, edMarryDay})
        connect(d, &QLineEdit::textChanged, this, &TFrmGoInput::refreshDerivedDates);

    PageControl1->setCurrentIndex(0);
    edName->setFocus();
    m_loaded = fieldTexts();
}

QStringList TFrmGoInput::fieldTexts() const
{
    QStringList out;
    for (const Binding &b : m_bindings) {
        // The number changes only through "변경", which says what it kept.
        if (b.field == QLatin1String("Gono"))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(b.widget))
            out << e->text();
        else if (auto *c = qobject_cast<QComboBox *>(b.widget))
            out << c->currentText();
        else if (auto *m = qobject_cast<QPlainTextEdit *>(b.widget))
            out << m->toPlainText();
    }
    return out << edBirthDay->text() << edMarryDay->text();
}

bool TFrmGoInput::hasTypedWork() const
{
    return fieldTexts() != m_loaded;
}

QLineEdit *TFrmGoInput::textField(const QString &field, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("ed") + field);
    static const TableDef *gomast = FindTable(QStringLiteral("Gomast"));
    // A zip field also takes the road and building number searched for
    // ("테헤란로 152"); what is stored is the code the search fills in.
    const bool post = field == QLatin1String("Post1") || field == QLatin1String("Post2");
    if (const FieldDef *f = gomast->field(field); f && f->isText())
        LimitBytes(e, post ? 80 : f->size, Database::fieldLabel(*f)); // CP949 bytes, as the column counts
    const bool integer = field == QLatin1String("Nai") || field == QLatin1String("IssueCnt");
    if (integer)
        e->setAlignment(Qt::AlignRight);
    m_bindings.append({field, e, integer ? Kind::Integer : Kind::Text});
    return e;
}

QLineEdit *TFrmGoInput::moneyField(const QString &field, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("ed") + field);
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(this); // separators off while editing
    m_bindings.append({field, e, Kind::Money});
    return e;
}

QComboBox *TFrmGoInput::listField(const QString &field, const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QStringLiteral("cb") + field);
    c->addItems(items);
    c->setMinimumContentsLength(4);
    m_bindings.append({field, c, Kind::Combo});
    return c;
}

DateField *TFrmGoInput::dateField(const QString &field, QWidget *parent)
{
    auto *d = new DateField(parent);
    d->setObjectName(QStringLiteral("ed") + field);
    if (!field.isEmpty())
        m_bindings.append({field, d, Kind::Date});
    return d;
}

void TFrmGoInput::buildPersonalTab()
{
    auto *page = new QWidget;
    edGono = textField(QStringLiteral("Gono"), page);
    edGono->setReadOnly(true);
    skipByTab(edGono);
    btnGonoEdit = new QPushButton(QStringLiteral("변경"), page);
    btnGonoEdit->setObjectName(QStringLiteral("btnGonoEdit"));
    btnGonoEdit->setAutoDefault(false);
    btnGonoEdit->setFocusPolicy(Qt::ClickFocus);
    connect(btnGonoEdit, &QPushButton::clicked, this, &TFrmGoInput::btnGonoEditClick);
    cbLevel = listField(QStringLiteral("gLevel"), {QStringLiteral("VIP"), QStringLiteral("골드"), QStringLiteral("실버")}, page);
    edName = textField(QStringLiteral("gName"), page);
    edTel1 = textField(QStringLiteral("Tel1"), page);
    edHandPhone = textField(QStringLiteral("HandPhone"), page);
    edBirthDay = dateField(QString(), page);
    edBirthDay->setObjectName(QStringLiteral("edBirthDay"));
    edBirthDay->setCaption(QStringLiteral("생일"));
    cbBEm = listField(QStringLiteral("BEm"), {QStringLiteral("양"), QStringLiteral("음")}, page);
    edYbirthDay = textField(QStringLiteral("YbirthDay"), page);
    skipByTab(edYbirthDay);
    edNai = textField(QStringLiteral("Nai"), page);
    edMarryDay = dateField(QString(), page);
    edMarryDay->setObjectName(QStringLiteral("edMarryDay"));
    edMarryDay->setCaption(QStringLiteral("기념일"));
    cbMEm = listField(QStringLiteral("MEm"), {QStringLiteral("양"), QStringLiteral("음")}, page);
    edYMarryDay = textField(QStringLiteral("YMarryDay"), page);
    skipByTab(edYMarryDay);
    cbSex = listField(QStringLiteral("Sex"), {QStringLiteral("남"), QStringLiteral("여")}, page);
    edPost1 = textField(QStringLiteral("Post1"), page);
    edPost1->setToolTip(kPostHint);
    edJuso11 = textField(QStringLiteral("Juso11"), page);
    edJuso12 = textField(QStringLiteral("Juso12"), page);
    edEmail = textField(QStringLiteral("Email"), page);
    edChuimi = textField(QStringLiteral("Chuimi"), page);
    cbDmto = listField(QStringLiteral("Dmto"), {QStringLiteral("자택"), QStringLiteral("직장")}, page);
    cbDmyn = listField(QStringLiteral("Dmyn"), {QStringLiteral("허용"), QStringLiteral("거부")}, page);

    const int shortW = fontMetrics().horizontalAdvance(QStringLiteral("0000-0000-0000")) + 16;
    for (QLineEdit *e : {edGono, edTel1, edHandPhone, edPost1, edYbirthDay, edYMarryDay})
        e->setFixedWidth(shortW);
    edNai->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    edName->setFixedWidth(shortW * 3 / 2);
    for (QLineEdit *e : {edJuso11, edJuso12, edEmail, edChuimi})
        e->setMinimumWidth(shortW * 3);
    auto *hint = new QLabel(kPostHint, page);
    hint->setStyleSheet(QStringLiteral("color: #1f4e9c;"));

    auto *g = new QGridLayout(page);
    g->setHorizontalSpacing(8);
    int r = 0;
    g->addWidget(caption(QStringLiteral("고객번호"), page), r, 0);
    g->addLayout(row({edGono, btnGonoEdit, caption(QStringLiteral("등급"), page), cbLevel}), r++, 1);
    g->addWidget(caption(QStringLiteral("성  명"), page), r, 0);
    g->addLayout(row({edName}), r++, 1);
    g->addWidget(caption(QStringLiteral("자택전화"), page), r, 0);
    g->addLayout(row({edTel1, caption(QStringLiteral("휴대폰"), page), edHandPhone}), r++, 1);
    g->addWidget(caption(QStringLiteral("생  일"), page), r, 0);
    g->addLayout(row({edBirthDay, caption(QStringLiteral("양음"), page), cbBEm, caption(QStringLiteral("금년생일"), page),
                      edYbirthDay, caption(QStringLiteral("나이"), page), edNai}),
                 r++, 1);
    g->addWidget(caption(QStringLiteral("기념일"), page), r, 0);
    g->addLayout(row({edMarryDay, caption(QStringLiteral("양음"), page), cbMEm, caption(QStringLiteral("금년기념"), page),
                      edYMarryDay}),
                 r++, 1);
    g->addWidget(caption(QStringLiteral("성별"), page), r, 0);
    g->addLayout(row({cbSex}), r++, 1);
    g->addWidget(caption(QStringLiteral("우편번호"), page), r, 0);
    g->addLayout(row({edPost1, hint}), r++, 1);
    g->addWidget(caption(QStringLiteral("자택주소"), page), r, 0);
    g->addWidget(edJuso11, r++, 1);
    g->addWidget(edJuso12, r++, 1);
    g->addWidget(caption(QStringLiteral("이메일"), page), r, 0);
    g->addWidget(edEmail, r++, 1);
    g->addWidget(caption(QStringLiteral("취  미"), page), r, 0);
    g->addWidget(edChuimi, r++, 1);
    g->addWidget(caption(QStringLiteral("발송처"), page), r, 0);
    g->addLayout(row({cbDmto, caption(QStringLiteral("발송"), page), cbDmyn}), r++, 1);
    g->setRowStretch(r, 1);
    PageControl1->addTab(page, QStringLiteral("신 상"));

    addFieldChain({cbLevel, edName, edTel1, edHandPhone, edBirthDay, cbBEm, edNai, edMarryDay, cbMEm, cbSex, edPost1,
                   edJuso11, edJuso12, edEmail, edChuimi, cbDmto, cbDmyn});
    setTabOrder(cbLevel, edName);
}

void TFrmGoInput::buildWorkTab()
{
    auto *page = new QWidget;
    edCompany = textField(QStringLiteral("Company"), page);
    edBuseo = textField(QStringLiteral("Buseo"), page);
    edJikwi = textField(QStringLiteral("Jikwi"), page);
    edTel2 = textField(QStringLiteral("Tel2"), page);
    edFax = textField(QStringLiteral("Fax"), page);
    edPost2 = textField(QStringLiteral("Post2"), page);
    edPost2->setToolTip(kPostHint);
    edJuso21 = textField(QStringLiteral("Juso21"), page);
    edJuso22 = textField(QStringLiteral("Juso22"), page);
    const int shortW = fontMetrics().horizontalAdvance(QStringLiteral("0000-0000-0000")) + 16;
    for (QLineEdit *e : {edTel2, edFax, edPost2})
        e->setFixedWidth(shortW);
    for (QLineEdit *e : {edCompany, edBuseo, edJikwi, edJuso21, edJuso22})
        e->setMinimumWidth(shortW * 3);
    auto *hint = new QLabel(kPostHint, page);
    hint->setStyleSheet(QStringLiteral("color: #1f4e9c;"));

    auto *g = new QGridLayout(page);
    int r = 0;
    g->addWidget(caption(QStringLiteral("직장명"), page), r, 0);
    g->addWidget(edCompany, r++, 1);
    g->addWidget(caption(QStringLiteral("부서"), page), r, 0);
    g->addWidget(edBuseo, r++, 1);
    g->addWidget(caption(QStringLiteral("직위"), page), r, 0);
    g->addWidget(edJikwi, r++, 1);
    g->addWidget(caption(QStringLiteral("전 화"), page), r, 0);
    g->addLayout(row({edTel2, caption(QStringLiteral("팩 스"), page), edFax}), r++, 1);
    g->addWidget(caption(QStringLiteral("우편번호"), page), r, 0);
    g->addLayout(row({edPost2, hint}), r++, 1);
    g->addWidget(caption(QStringLiteral("직장주소"), page), r, 0);
    g->addWidget(edJuso21, r++, 1);
    g->addWidget(edJuso22, r++, 1);
    g->setRowStretch(r, 1);
    PageControl1->addTab(page, QStringLiteral("직 장"));
    addFieldChain({edCompany, edBuseo, edJikwi, edTel2, edFax, edPost2, edJuso21, edJuso22});
}

void TFrmGoInput::buildAccountTab()
{
    auto *page = new QWidget;
    edOutpay = moneyField(QStringLiteral("Outpay"), page);
    edMiPay = moneyField(QStringLiteral("MiPay"), page);
    edBonusJanPay = moneyField(QStringLiteral("BonusJanPay"), page);
    edIncount = moneyField(QStringLiteral("Incount"), page);
    edFirstDate = dateField(QStringLiteral("FirstDate"), page);
    edFirstDate->setCaption(QStringLiteral("최초등록"));
    edLastDate = dateField(QStringLiteral("LastDate"), page);
    edLastDate->setCaption(QStringLiteral("최종방문"));
    cbDamdang = listField(QStringLiteral("DamdangName"), {QString()}, page);
    try {
        cbDamdang->addItems(StaffQueries(Dm->db()).names());
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
    }
    edIssueCnt = textField(QStringLiteral("IssueCnt"), page);
    const int w = fontMetrics().horizontalAdvance(QStringLiteral("000,000,000,000")) + 16;
    for (QLineEdit *e : {edOutpay, edMiPay, edBonusJanPay, edIncount, edIssueCnt})
        e->setFixedWidth(w);
    cbDamdang->setMinimumWidth(w);

    auto *g = new QGridLayout(page);
    int r = 0;
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("매출금액"), edOutpay},     {QStringLiteral("미수금액"), edMiPay},
        {QStringLiteral("적립금액"), edBonusJanPay}, {QStringLiteral("방문횟수"), edIncount},
        {QStringLiteral("최초등록"), edFirstDate},   {QStringLiteral("최종방문"), edLastDate},
        {QStringLiteral("담당자"), cbDamdang},       {QStringLiteral("발급횟수"), edIssueCnt}};
    for (const auto &p : rows) {
        g->addWidget(caption(p.first, page), r, 0);
        g->addLayout(row({p.second}), r++, 1);
    }
    g->setRowStretch(r, 1);
    PageControl1->addTab(page, QStringLiteral("거래/담당"));
    addFieldChain({edOutpay, edMiPay, edBonusJanPay, edIncount, edFirstDate, edLastDate, cbDamdang, edIssueCnt});
}

void TFrmGoInput::buildMemoTab()
{
    auto *page = new QWidget;
    mmMemo = new QPlainTextEdit(page);
    mmMemo->setObjectName(QStringLiteral("mmMemo"));
    m_bindings.append({QStringLiteral("Memo"), mmMemo, Kind::Memo});
    auto *g = new QGridLayout(page);
    g->addWidget(new QLabel(QStringLiteral("메  모"), page), 0, 0, Qt::AlignTop | Qt::AlignRight);
    g->addWidget(mmMemo, 0, 1);
    PageControl1->addTab(page, QStringLiteral("메모"));
}

void TFrmGoInput::loadFields()
{
    for (const Binding &b : m_bindings) {
        const QVariant v = m_customer.value(b.field);
        switch (b.kind) {
        case Kind::Text:
            static_cast<QLineEdit *>(b.widget)->setText(v.toString());
            break;
        case Kind::Integer:
            // An age of 0 is a customer without a birthday (ages count from 1).
            static_cast<QLineEdit *>(b.widget)->setText(b.field == QLatin1String("Nai") && v.toInt() == 0
                                                            ? QString()
                                                            : v.toString());
            break;
        case Kind::Money: {
            bool ok = false;
            const double d = v.toDouble(&ok);
            static_cast<QLineEdit *>(b.widget)->setText(v.isNull() || !ok ? v.toString() : FormatMoney(d));
            break;
        }
        case Kind::Combo:
            selectText(static_cast<QComboBox *>(b.widget), v.toString());
            break;
        case Kind::Date:
            static_cast<DateField *>(b.widget)->setDateText(v.toString());
            break;
        case Kind::Memo:
            static_cast<QPlainTextEdit *>(b.widget)->setPlainText(v.toString());
            break;
        }
    }
    edBirthDay->setDateText(m_customer.text(QStringLiteral("BirthDay")));
    edMarryDay->setDateText(m_customer.text(QStringLiteral("MarryDay")));
    m_hadBirthday = !edBirthDay->isBlank();
}

QString TFrmGoInput::birthdayText() const
{
    return edBirthDay->dateText();
}

QString TFrmGoInput::anniversaryText() const
{
    return edMarryDay->dateText();
}

bool TFrmGoInput::collect(RowEditor &out)
{
    for (DateField *d : {edBirthDay, edMarryDay, edFirstDate, edLastDate}) {
        if (!d->checkEntry(this)) {
            focusField(d);
            return false;
        }
    }
    if (edName->text().trimmed().isEmpty()) {
        Prompt::error(this, QStringLiteral("고객성명을 입력하세요."));
        focusField(edName);
        return false;
    }
    // This year's dates and the age follow the dates as saved.
    refreshDerivedDates();
    out = m_customer;
    for (const Binding &b : m_bindings) {
        QVariant v;
        switch (b.kind) {
        case Kind::Text:
            v = static_cast<QLineEdit *>(b.widget)->text();
            break;
        case Kind::Integer:
        case Kind::Money: {
            const QString t = static_cast<QLineEdit *>(b.widget)->text().trimmed();
            double d = 0;
            if (t.isEmpty())
                // The blank age of a customer without a birthday stays as stored.
                v = b.field == QLatin1String("Nai") && m_customer.value(b.field).toInt() == 0 ? m_customer.value(b.field)
                                                                                             : QVariant();
            else if (ParseNumber(t, &d))
                v = d;
            else
                v = t; // refused below with the field's name
            break;
        }
        case Kind::Combo:
            v = static_cast<QComboBox *>(b.widget)->currentText();
            break;
        case Kind::Date:
            v = static_cast<DateField *>(b.widget)->dateText();
            break;
        case Kind::Memo:
            v = static_cast<QPlainTextEdit *>(b.widget)->toPlainText();
            break;
        }
        out.setValue(b.field, v);
    }
    out.setValue(QStringLiteral("BirthDay"), birthdayText());
    out.setValue(QStringLiteral("MarryDay"), anniversaryText());
    if (const auto bad = CustomerService::ageProblem(out.value(QStringLiteral("Nai")))) {
        Prompt::error(this, *bad);
        focusField(edNai);
        return false;
    }
    try {
        out.check();
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return false;
    }
    return true;
}

bool TFrmGoInput::save()
{
    RowEditor edited;
    if (!collect(edited))
        return false;
    m_customer = edited;
    return true;
}

void TFrmGoInput::btnGonoEditClick()
{
    // Only the number changes here: the other edits wait for "확인" and go
    // with "취소", whatever the number change did.
    const QString before = m_customer.text(QStringLiteral("Gono"));
    TFrmGonoEdit dlg(m_customer, this);
    const bool changed = Prompt::execDialog(&dlg) == QDialog::Accepted;
    edGono->setText(m_customer.text(QStringLiteral("Gono")));
    if (changed) {
        if (m_customer.isInserting()) {
            m_numberHandedOut = false; // chosen by hand: refused, not replaced, if taken meanwhile
        } else {
            setSavedNum(m_customer.key());
            if (m_renumberedFrom.isEmpty())
                m_renumberedFrom = before;
        }
    }
    edName->setFocus();
}

QString TFrmGoInput::renumberKeptText(const QString &from, const QString &to)
{
    return QStringLiteral("고객번호 변경(%1 → %2)은 이미 저장되었습니다.\r\r그 밖에 고친 내용은 저장하지 않았습니다.")
        .arg(from, to);
}

void TFrmGoInput::reject()
{
    // Esc, "취소" and the close box: one question, only when something typed would be lost.
    if (hasTypedWork() && !Prompt::confirm(this, QStringLiteral("입력한 내용을 저장하지 않고 닫을까요?")))
        return;
    if (!m_renumberedFrom.isEmpty())
        Prompt::info(this, renumberKeptText(m_renumberedFrom, m_customer.text(QStringLiteral("Gono"))));
    EntryDialog::reject();
}

void TFrmGoInput::refreshDerivedDates()
{
    // A cleared date takes its yearly date with it, and the age computed
    // from it (an age typed for a customer without a birthday stays).
    if (edBirthDay->isBlank()) {
        edYbirthDay->clear();
        if (m_hadBirthday)
            edNai->clear();
    } else {
        birthdayKindChanged();
    }
    m_hadBirthday = !edBirthDay->isBlank();
    if (edMarryDay->isBlank())
        edYMarryDay->clear();
    else
        anniversaryKindChanged();
}

void TFrmGoInput::birthdayKindChanged()
{
    if (edBirthDay->isBlank())
        return;
    const QString birth = edBirthDay->dateText();
    if (!edBirthDay->isValidDate())
        return;
    if (const auto y = CustomerService::thisYearDate(birth, cbBEm->currentText()))
        edYbirthDay->setText(*y);
    if (const auto age = CustomerService::age(birth))
        edNai->setText(QString::number(*age));
}

void TFrmGoInput::anniversaryKindChanged()
{
    if (edMarryDay->isBlank() || !edMarryDay->isValidDate())
        return;
    if (const auto y = CustomerService::thisYearDate(edMarryDay->dateText(), cbMEm->currentText()))
        edYMarryDay->setText(*y);
}

bool TFrmGoInput::postEnter(QLineEdit *post)
{
    const QString text = post->text();
    if (!ZipcodeLookup::isDistrictName(text))
        return false; // a zip code typed in: just move on
    // The road-name register once it is imported: a road (and building
    // number) first, else a 읍면동. Before that the old 6-digit register.
    QueryModel result(Dm->db());
    bool road = false;
    try {
        ZipcodeQueries zip(Dm->db());
        road = zip.hasRoads();
        if (road) {
            const std::optional<ZipcodeLookup::RoadQuery> q = ZipcodeLookup::roadQuery(text);
            if (q)
                zip.openByRoad(result, q->road, q->bldMain, q->bldSub);
            if (!q || result.rowCount() == 0)
                zip.openByRoadDistrict(result, text.trimmed());
        } else {
            zip.openByDistrict(result, text);
        }
    } catch (const DbError &e) {
        Prompt::error(this, e.message());
        return true;
    }
    if (result.rowCount() == 0) {
        result.closeQuery();
        Prompt::info(this, ZipcodeLookup::noDataText());
        return true;
    }
    std::unique_ptr<TFrmPostFind> pickerHolder(
        road ? new TFrmPostFind(&result,
                                {QStringLiteral("우편번호"), QStringLiteral("도로명주소"), QStringLiteral("참고항목"),
                                 QStringLiteral("지번")},
                                this)
             : new TFrmPostFind(&result, this));
    TFrmPostFind &picker = *pickerHolder;
    const bool chosen = Prompt::execDialog(&picker) == QDialog::Accepted && !picker.chosen().isEmpty();
    const QSqlRecord row = picker.chosen();
    result.closeQuery();
    if (!chosen)
        return true;
    const ZipcodeLookup::Address a = road ? ZipcodeLookup::roadAddressOf(row) : ZipcodeLookup::addressOf(row);
    QLineEdit *line1 = post == edPost1 ? edJuso11 : edJuso21;
    QLineEdit *line2 = post == edPost1 ? edJuso12 : edJuso22;
    line1->setText(a.line1);
    line2->setText(a.line2);
    post->setText(a.zipcode);
    line2->setFocus();
    line2->end(false);
    return true;
}

bool TFrmGoInput::eventFilter(QObject *o, QEvent *e)
{
    auto *edit = qobject_cast<QLineEdit *>(o);
    if (edit && (edit == edPost1 || edit == edPost2) && e->type() == QEvent::KeyPress) {
        // Enter searches the address before the field order moves on.
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && postEnter(edit))
            return true;
    }
    if (edit && (edit == edOutpay || edit == edMiPay || edit == edBonusJanPay || edit == edIncount)) {
        if (e->type() == QEvent::FocusIn) {
            edit->setText(RemoveText(edit->text(), QStringLiteral(",")));
        } else if (e->type() == QEvent::FocusOut) {
            double d = 0;
            const QString t = edit->text().trimmed();
            if (!t.isEmpty() && ParseNumber(t, &d))
                edit->setText(FormatMoney(d));
        }
    }
    return EntryDialog::eventFilter(o, e);
}
