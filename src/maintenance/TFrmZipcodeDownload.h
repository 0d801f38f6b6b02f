#pragma once
#include "TFrmDownload.h"

// "우편번호 다운로드": the zip code register, imported at once in one
// transaction; entries made by hand stay unless the user lets them go.
class TFrmZipcodeDownload : public TFrmDownload
{
    Q_OBJECT
public:
    explicit TFrmZipcodeDownload(QWidget *parent = nullptr,
                                 const DownloadJob::Settings &settings = DownloadJob::Settings::fromInstall());

protected:
    void downloaded() override;
    QString failureText() const override;
};
