#pragma once

#include "uikit/look/propcache.h"

class QObject;

namespace qn {

// Class pass: the root and everything it owns, depth first, each gets the class rule of its
// exact look class; a popup menu without one gets "ToxPopupMenu".
void ApplyClassRules(QObject* root, const TPropCache& cache);
// Component pass: each named component C owned by O gets the rule "<O's class>.<C's name>";
// a popup menu without one gets "ToxPopupMenu". The root gets no component rule.
void ApplyComponentRules(QObject* root, const TPropCache& cache);

// Applies the current look (read afresh from its files) to the form and everything it owns.
// Never throws; a missing rule file leaves the form as designed.
void SetProperties(QObject* root);

} // namespace qn
