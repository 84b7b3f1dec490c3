#pragma once
// What the export writers and the import readers share: the progress handling (a reader with
// its own progress shows and hides the window and moves its bar; one without only reads the
// Cancel button of the window its caller shows, if any), the clock, the name-list check and
// the report of a batch error.
#include "editor/core/ProgressCore.h"
#include "platform/rtl/Classes.h"
#include "vprocs/VUtils.h"

namespace lexibench {

class TExchangeProgress {
  public:
    TExchangeProgress(bool Own, const UnicodeString& Caption);
    ~TExchangeProgress();
    TExchangeProgress(const TExchangeProgress&) = delete;
    TExchangeProgress& operator=(const TExchangeProgress&) = delete;

    void SetMax(int Value);
    void SetCaption(const UnicodeString& Caption);
    void SetPosition(int Value);
    // The Cancel button of the shown progress was clicked.
    bool CancelPressed() const;
    // Hides an own progress now (before a message is shown).
    void Hide();

  private:
    bool FOwn;
};

// The local time now, as days since 1899-12-30.
vprocs::TDateTime CurrentDateTime();

// The date of Date as the exchange files write it ("y.m.d"): two-digit year, month and day,
// none with a leading zero.
UnicodeString ExchangeDateText(vprocs::TDateTime Date);

// No list restricts nothing; names are compared with A-Z folded.
bool InNameList(const rtl::TStrings* List, const UnicodeString& Name);

// Shows an error of a batch run in an error box (through the question interface) and writes
// it to standard error.
void ReportBatchError(const UnicodeString& Message);

} // namespace lexibench
