/*
 * Logs adaptor failures and answers bus calls with an error reply; forwards the bus Release call
 * to the release callback.
 */
#include "automation/Adaptors.h"

namespace ie {

void TAdaptorBase::Fail(const std::exception& e) {
    fObject->ReportFailure(e);
    QDBusContext* call = Context();
    if (!call) return;
    auto* coded = dynamic_cast<const EAutomationError*>(&e);
    call->sendErrorReply(coded && coded->AccessDenied() ? bus::kErrorAccessDenied : bus::kErrorFailed,
                   QString::fromUtf8(e.what()));
}

void TUnknownAdaptor::Release() {
    Call([this] {
        if (fRelease) fRelease(Object());
    });
}

}  // namespace ie
