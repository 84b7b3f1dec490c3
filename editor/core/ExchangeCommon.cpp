/*
 * Gives export and import their common progress window handling, date text, name check and error
 * report. A progress object made with Own false changes nothing in the window but still sees its
 * Cancel button.
 */
#include "editor/core/ExchangeCommon.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VStrings.h"

namespace lexibench {

TExchangeProgress::TExchangeProgress(bool Own, const UnicodeString& Caption) : FOwn(Own) {
    if (FOwn)
        ShowProgress(Caption);
}

TExchangeProgress::~TExchangeProgress() {
    Hide();
}

void TExchangeProgress::SetMax(int Value) {
    if (FOwn && SharedProgressForm)
        SharedProgressForm->SetMaxValue(Value);
}

void TExchangeProgress::SetCaption(const UnicodeString& Caption) {
    if (FOwn)
        ShowProgress(Caption);
}

void TExchangeProgress::SetPosition(int Value) {
    if (FOwn && SharedProgressForm)
        SharedProgressForm->SetPosition(Value);
}

bool TExchangeProgress::CancelPressed() const {
    return SharedProgressForm && SharedProgressForm->CancelPressed();
}

void TExchangeProgress::Hide() {
    if (FOwn)
        HideProgress();
    // Clearing the flag makes the destructor's later call harmless and turns the setters into
    // no-ops, so a hidden window isn't shown again.
    FOwn = false;
}

// Days from 1899-12-30 to 1970-01-01.
constexpr int UnixEpochDays = 25569;

vprocs::TDateTime CurrentDateTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adding the zone offset before dividing makes the fraction the local time of day: noon gives
    // .5.
    return UnixEpochDays + double(now + local.tm_gmtoff) / 86400.0;
}

UnicodeString ExchangeDateText(vprocs::TDateTime Date) {
    using namespace std::chrono;
    // Rounding down drops the time of day, also for dates before the epoch: 25569.75 gives day 0,
    // written as 70.1.1.
    const sys_days day{days(int(std::floor(Date)) - UnixEpochDays)};
    const year_month_day ymd{day};
    return rtl::IntToStr(int(ymd.year()) % 100) + u"." + rtl::IntToStr(unsigned(ymd.month())) +
           u"." + rtl::IntToStr(unsigned(ymd.day()));
}

bool InNameList(const rtl::TStrings* List, const UnicodeString& Name) {
    return !List || vprocs::IndexOfString(*List, Name) >= 0;
}

void ReportBatchError(const UnicodeString& Message) {
    std::fprintf(stderr, "%s\n", rtl::UnicodeToUtf8(Message).c_str());
    vcl::MessageDlg(Message, vcl::mtError, {vcl::mbOK});
}

} // namespace lexibench
