#pragma once

#include "dataclient/loader.h"

namespace qn {

// The loader the queries make for their requests.
class TMWLoader : public TLoader {
public:
    using TLoader::TLoader;
};

} // namespace qn
