// The data stream a design-time request names ("form!stream" or "stream").
#pragma once

#include <string>

class CRtApplication;
class CRtObject;

// Looked up by its name first (a name without a form among the
// application's streams, then the current form's): the name resolution of a stream reference
// needs a column, which a stream without columns (a crosstab without a
// layout) has not got; the resolution is asked when the name finds none.
CRtObject* FindRequestStream(CRtApplication& app, const std::string& name);
