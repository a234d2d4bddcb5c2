#pragma once

#include "ActStore.h"

#include <ReportData.h>

namespace zz {

// The printed invoice of an act: the shipped template FR/Act/Act_Invoice.html
// filled with the act's items (data set DB_actitm) and its header texts.
namespace ActInvoice {

inline constexpr const char* kTemplateModule = "Act";
inline constexpr const char* kTemplateName = "Act_Invoice";

// The names shown on the invoice beside the header's codes.
struct Names
{
    QString insurance;
    QString section;
    QString expert;
};

ReportData data(const ActDraft& act, const Names& names);

} // namespace ActInvoice

} // namespace zz
