#pragma once
// Marks a block's fragment for code below destruction/: fire makes a fragment's flame quieter the
// more fragments a block breaks into. Debri derives from it; find it with GetComponent<FragmentMark>().
namespace demolab {

class FragmentMark {
  public:
    virtual ~FragmentMark() = default;
    // Fragments per block in force.
    virtual int FragmentsPerBlock() const = 0;
};

}  // namespace demolab
