// The kernel XML's two paths that must stay linear: the duplicate check over
// one tag's attributes, and reading same-named children by name. Each runs
// at two sizes beside a plain baseline doing the same job, so the ratio
// should hold as the size grows tenfold.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "online/kernel/xml/OFXmlElement.h"
#include "online/kernel/xml/XMLParser.h"

namespace {

// "<e a0='' a1='' ...  />" with `count` attributes.
std::string tagWithAttributes(size_t count) {
    std::string text = "<e";
    for (size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=''";
    return text + "/>";
}

struct Input {
    const std::string* text;
    size_t position = 0;
};

int readInput(uint8_t* buffer, int wanted, int* delivered, void* data) {
    auto* in = static_cast<Input*>(data);
    size_t n = std::min(in->text->size() - in->position, static_cast<size_t>(wanted));
    std::memcpy(buffer, in->text->data() + in->position, n);
    in->position += n;
    *delivered = static_cast<int>(n);
    return n < static_cast<size_t>(wanted) ? 1 : 0;
}

// The whole parse of the tag (no handlers): its cost is dominated by the
// attributes and their duplicate check.
void BM_XmlAttributes_Ours(benchmark::State& state) {
    const std::string text = tagWithAttributes(static_cast<size_t>(state.range(0)));
    double read = 0;
    for (auto _ : state) {
        XMLParser* parser = nullptr;
        XMLParser_Create(&parser);
        Input input{&text};
        benchmark::DoNotOptimize(XMLParser_Parse(parser, readInput, &input, nullptr));
        XMLParser_Free(parser);
        read += double(input.position);  // the tag's end reached
    }
    bench::witnessWork(state, read);
}
BENCHMARK(BM_XmlAttributes_Ours)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Baseline: a plain scan of the same text taking each name and checking it
// in a std::unordered_set.
void BM_XmlAttributes_Set(benchmark::State& state) {
    const std::string text = tagWithAttributes(static_cast<size_t>(state.range(0)));
    const auto count = static_cast<size_t>(state.range(0));
    double read = 0;
    for (auto _ : state) {
        std::unordered_set<std::string> names;
        bool duplicate = false;
        for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
            size_t end = text.find('=', at);
            duplicate |= !names.insert(text.substr(at + 1, end - at - 1)).second;
        }
        benchmark::DoNotOptimize(duplicate);
        if (names.size() == count) read += double(text.size());  // the scan ran through every name
    }
    bench::witnessWork(state, read);
}
BENCHMARK(BM_XmlAttributes_Set)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Building an element with `count` children named "c" and reading them all
// back by name, one at a time.
void BM_XmlChildrenByName_Ours(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    double readAll = 0;
    for (auto _ : state) {
        OFPointer<OFXmlElement> parent(new OFXmlElement("r"));
        for (size_t i = 0; i < count; ++i) parent->addChild(new OFXmlElement("c"));
        size_t read = 0;
        while (parent->dequeueNextUnreadChild("c")) ++read;
        benchmark::DoNotOptimize(read);
        readAll += double(read);
    }
    bench::witnessWork(state, readAll);
}
BENCHMARK(BM_XmlChildrenByName_Ours)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);

// Baseline: the same children as plain records in a vector, read by a
// linear scan that resumes after the last child it took.
void BM_XmlChildrenByName_Scan(benchmark::State& state) {
    struct Child {
        std::string name;
        bool read = false;
    };
    const auto count = static_cast<size_t>(state.range(0));
    double readAll = 0;
    for (auto _ : state) {
        std::vector<Child*> children;
        for (size_t i = 0; i < count; ++i) children.push_back(new Child{"c"});
        size_t read = 0;
        for (size_t at = 0; at < children.size(); ++at) {
            if (children[at]->name != "c" || children[at]->read) continue;
            children[at]->read = true;
            ++read;
        }
        benchmark::DoNotOptimize(read);
        readAll += double(read);
        for (Child* child : children) delete child;
    }
    bench::witnessWork(state, readAll);
}
BENCHMARK(BM_XmlChildrenByName_Scan)->Arg(8000)->Arg(80000)->Unit(benchmark::kMicrosecond);

}  // namespace
