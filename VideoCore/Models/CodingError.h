#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace VideoCore {

// Why a JSON value could not be read back into a model value. `codingPath` lists the keys from the
// top of the decoded value down to the value at fault.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, keyNotFound, dataCorrupted };

    DecodingError(Kind kind, std::vector<std::string> codingPath, std::string debugDescription,
                  std::string expectedType = {})
        : std::runtime_error(debugDescription), kind_(kind), codingPath_(std::move(codingPath)),
          debugDescription_(std::move(debugDescription)), expectedType_(std::move(expectedType)) {}

    Kind kind() const noexcept { return kind_; }
    const std::vector<std::string>& codingPath() const noexcept { return codingPath_; }
    const std::string& debugDescription() const noexcept { return debugDescription_; }
    // For a type mismatch: the type that was being decoded.
    const std::string& expectedType() const noexcept { return expectedType_; }

private:
    Kind kind_;
    std::vector<std::string> codingPath_;
    std::string debugDescription_;
    std::string expectedType_;
};

// A value that has no JSON form, such as a number that is not finite.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace VideoCore
