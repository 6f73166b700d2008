// A template that a test may change: a deep copy of a generated one whose
// objects, properties and values can be altered before the library starts.
#pragma once

#include <cstring>
#include <deque>
#include <vector>

#include "plxtemplate.h"

namespace srvtest {

class TemplateCopy {
public:
    explicit TemplateCopy(const TEMPLATE_DEVICE& from) : device_(from) {
        for (uint32_t i = 0; i < from.maxOfNumberOfObjects; ++i) {
            const TEMPLATE_OBJECT& o = from.object[i];
            TEMPLATE_PROPERTY* first = o.property; // packed: taken by value
            props_.emplace_back(first, first + o.numberOfProperties);
        }
        relink();
    }

    TEMPLATE_DEVICE* device() {
        relink();
        return &device_;
    }
    std::vector<TEMPLATE_PROPERTY>& properties(size_t object) { return props_[object]; }
    void drop_object(size_t object) { props_.erase(props_.begin() + long(object)); }

    // Replaces the value of a property with the given octets.
    void set_value(size_t object, uint32_t property, std::vector<uint8_t> octets) {
        values_.push_back(std::move(octets));
        for (TEMPLATE_PROPERTY& p : props_[object])
            if (p.propertyID == property) {
                p.value = values_.back().data();
                p.valueSize = static_cast<PROP_VALUE_SIZE>(values_.back().size());
            }
    }
    // The value of a property as the template holds it.
    std::vector<uint8_t> value(size_t object, uint32_t property) const {
        for (const TEMPLATE_PROPERTY& p : props_[object])
            if (p.propertyID == property)
                return std::vector<uint8_t>(p.value, p.value + p.valueSize);
        return {};
    }

private:
    void relink() {
        objects_.clear();
        for (std::vector<TEMPLATE_PROPERTY>& p : props_)
            objects_.push_back(
                TEMPLATE_OBJECT{static_cast<PELORIX_PROPERTY_COUNT>(p.size()), p.data()});
        device_.object = objects_.data();
        device_.maxOfNumberOfObjects = static_cast<NUMBER_OF_OBJECTS>(objects_.size());
    }

    TEMPLATE_DEVICE device_;
    std::vector<std::vector<TEMPLATE_PROPERTY>> props_;
    std::vector<TEMPLATE_OBJECT> objects_;
    std::deque<std::vector<uint8_t>> values_;
};

} // namespace srvtest
