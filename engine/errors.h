#pragma once
// Exceptions of the engine and its graphic classes. Messages are complete
// sentences meant for the user.

#include <stdexcept>
#include <string>

namespace pixmerge {

class EPixmergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An operation called in a state that does not allow it.
class EInvalidOperation : public EPixmergeError {
public:
    using EPixmergeError::EPixmergeError;
};

// The platform's assignment error: "Cannot assign a X to a Y".
class EConvertError : public EPixmergeError {
public:
    using EPixmergeError::EPixmergeError;
};

// A picture file or stream that cannot be read, or cannot be written.
class EInvalidGraphic : public EPixmergeError {
public:
    using EPixmergeError::EPixmergeError;
};

// A picture larger than this machine can hold.
class EOutOfResources : public EPixmergeError {
public:
    using EPixmergeError::EPixmergeError;
};

// Work given up because it was asked to stop: not a fault of the file.
class EStopped : public EPixmergeError {
public:
    using EPixmergeError::EPixmergeError;
};

}  // namespace pixmerge
