#pragma once

namespace velmora {

// What the keyboard base window needs of a dataset on it.
class FormDataset {
public:
    virtual ~FormDataset() = default;
    virtual bool IsEditing() const = 0;  // edit or insert state
    virtual void Post() = 0;             // may throw (the window lets it go on)
    virtual void Cancel() = 0;
    virtual void First() = 0;
    virtual void Prior() = 0;
    virtual void Next() = 0;
    virtual void Last() = 0;
};

}  // namespace velmora
