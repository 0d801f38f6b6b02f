#include "TFrmZipcodeDownload.h"
#include "ZipcodeImport.h"
#include "common/AppPaths.h"
#include "common/IniFile.h"
#include "data/Dm.h"
#include "widgets/Prompt.h"

TFrmZipcodeDownload::TFrmZipcodeDownload(QWidget *parent, const DownloadJob::Settings &settings)
    : TFrmDownload(DownloadJob::Kind::Zipcode, QStringLiteral("우편번호 다운로드"), parent, settings)
{
    setObjectName(QStringLiteral("FrmZipcodeDownload"));
}

QString TFrmZipcodeDownload::failureText() const
{
    return QStringLiteral("서버에 파일[Zipcode.DB]이 없거나, 서버에 연결할 수 없습니다.");
}

void TFrmZipcodeDownload::downloaded()
{
    const QList<QVariantMap> rows = job().zipcodeRows();
    IniFile ini = TamvoIni(AppPaths::programDir());
    try {
        bool keepHand = true;
        const qint64 hand = ZipcodeImport::handEntries(Dm->db(), ini);
        if (hand > 0)
            keepHand = !Prompt::confirm(
                this, QStringLiteral("직접 입력했거나 전에 받지 않은 우편번호가 %1건 있습니다.\r\r"
                                     "이 우편번호도 지우고 받은 우편번호로 모두 바꿀까요?")
                          .arg(hand));
        ZipcodeImport::import(Dm->db(), ini, rows, keepHand);
    } catch (const DbError &e) {
        Prompt::error(this, e.message(), QStringLiteral("Status Message"));
        return;
    }
    Prompt::info(this,
                 QStringLiteral("받기가 완료 되었습니다.\r\r우편번호 %1건을 넣었습니다.").arg(rows.size()),
                 QStringLiteral("Status Message"));
    accept();
}
