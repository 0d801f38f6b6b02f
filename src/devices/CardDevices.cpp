#include "CardDevices.h"
#include "CardSession.h"
#include "customers/TFrmSales.h"

void InstallCardDevices()
{
    using A = TFrmSales::Action;
    TFrmSales::setActionHandler(A::DeviceSetup, [](TFrmSales &s) { CardSession::of(s).setup(); });
    TFrmSales::setActionHandler(A::Read, [](TFrmSales &s) { CardSession::of(s).read(); });
    TFrmSales::setActionHandler(A::Init, [](TFrmSales &s) { CardSession::of(s).eject(); });
    TFrmSales::setActionHandler(A::CardWriteBack, [](TFrmSales &s) { CardSession::of(s).writeBack(); });
    TFrmSales::setActionHandler(A::DeviceClose, [](TFrmSales &s) { CardSession::of(s).close(); });
}
