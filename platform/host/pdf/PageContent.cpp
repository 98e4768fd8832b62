/*
 * Turns a run of the page's content through a MuPDF device into a tree of element records.
 * ReadPageContent builds a device that points to a ContentCollector on its stack; during the run
 * MuPDF calls the hooks, which find the collector again and add an element or open or close a
 * container. The collector's stack of open containers and its mask depth decide where an element
 * lands, so begin and end calls must reach it in MuPDF's order.
 */
#include "platform/host/pdf/PageContent.h"

#include "platform/host/pdf/MupdfContext.h"

namespace host {
namespace {

// Receives the device's calls. They arrive inside MuPDF's error frames, so
// nothing here may throw: a failure is noted and reported after the run.
class ContentCollector {
public:
    explicit ContentCollector(sdk::PageContentRecord& root) : root_(root) {}

    void Add(sdk::ElementKind kind) noexcept {
        Record([&] {
            if (sdk::PageContentRecord* target = Target()) {
                target->elements.push_back({kind, nullptr});
            }
        });
    }

    void BeginContainer() noexcept {
        // An entry is pushed even when nothing is recorded, so that the matching EndContainer pops
        // this one and not its parent. For a group inside a mask the entry is null, and what the
        // group draws is dropped.
        Record([&] {
            sdk::PageContentRecord* children = nullptr;
            if (sdk::PageContentRecord* target = Target()) {
                auto& element = target->elements.emplace_back(sdk::PageContentRecord::Element{
                    sdk::ElementKind::Container, std::make_unique<sdk::PageContentRecord>()});
                // The child record lives on the heap behind a unique_ptr, so this address holds
                // while the parent's elements vector grows and moves its elements.
                children = element.children.get();
            }
            open_.push_back(children);
        });
    }

    void EndContainer() noexcept {
        if (!open_.empty()) {
            open_.pop_back();
        }
    }

    // A depth and not a flag: with nested masks it goes from 1 to 2 and back to 1, and the rest of
    // the outer mask is still left out.
    void BeginMask() noexcept { ++maskDepth_; }
    void EndMask() noexcept {
        if (maskDepth_ > 0) {
            --maskDepth_;
        }
    }

    bool failed() const { return failed_; }

private:
    // Where the next element goes; null inside a mask or a container that
    // began inside one.
    sdk::PageContentRecord* Target() const {
        if (maskDepth_ > 0) {
            return nullptr;
        }
        return open_.empty() ? &root_ : open_.back();
    }

    template <typename Step>
    void Record(Step&& step) noexcept {
        // After the first failure nothing more is recorded, as open_ may no longer match the
        // containers MuPDF has open; ReadPageContent gives up the partial tree.
        if (failed_) {
            return;
        }
        try {
            step();
        } catch (...) {
            failed_ = true;
        }
    }

    sdk::PageContentRecord& root_;
    // Containers begun and not yet ended, innermost last. The pointers own nothing, and null
    // stands for a container whose content is dropped.
    std::vector<sdk::PageContentRecord*> open_;
    int maskDepth_ = 0;
    bool failed_ = false;
};

struct CollectingDevice {
    // Must stay the first member: MuPDF passes around a pointer to it, which Collector casts back
    // to the whole struct.
    fz_device super;
    ContentCollector* collector;
};

ContentCollector& Collector(fz_device* device) {
    return *reinterpret_cast<CollectingDevice*>(device)->collector;
}

// Fill and stroke are separate device calls, so a path that gets both adds two Path elements.
void FillPath(fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_colorspace*, const float*,
              float, fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Path);
}
void StrokePath(fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*, fz_matrix,
                fz_colorspace*, const float*, float, fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Path);
}
void FillText(fz_context*, fz_device* dev, const fz_text*, fz_matrix, fz_colorspace*, const float*, float,
              fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Text);
}
void StrokeText(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix,
                fz_colorspace*, const float*, float, fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Text);
}
void ClipText(fz_context*, fz_device* dev, const fz_text*, fz_matrix, fz_rect) {
    Collector(dev).Add(sdk::ElementKind::Text);
}
void ClipStrokeText(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix, fz_rect) {
    Collector(dev).Add(sdk::ElementKind::Text);
}
// Invisible text, as in the text layer of a scanned page, is text all the same.
void IgnoreText(fz_context*, fz_device* dev, const fz_text*, fz_matrix) {
    Collector(dev).Add(sdk::ElementKind::Text);
}
void FillShade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Shading);
}
void FillImage(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Image);
}
void FillImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*, const float*, float,
                   fz_color_params) {
    Collector(dev).Add(sdk::ElementKind::Image);
}
void ClipImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_rect) {
    Collector(dev).Add(sdk::ElementKind::Image);
}
void BeginMask(fz_context*, fz_device* dev, fz_rect, int, fz_colorspace*, const float*, fz_color_params) {
    Collector(dev).BeginMask();
}
void EndMask(fz_context*, fz_device* dev) {
    Collector(dev).EndMask();
}
void BeginGroup(fz_context*, fz_device* dev, fz_rect, fz_colorspace*, int, int, int, float) {
    Collector(dev).BeginContainer();
}
void EndGroup(fz_context*, fz_device* dev) {
    Collector(dev).EndContainer();
}
int BeginTile(fz_context*, fz_device* dev, fz_rect, fz_rect, float, float, fz_matrix, int) {
    Collector(dev).BeginContainer();
    return 0;  // not cached: run the tile's content
}
void EndTile(fz_context*, fz_device* dev) {
    Collector(dev).EndContainer();
}

fz_device* NewCollectingDevice(fz_context* ctx, ContentCollector& collector) {
    // MuPDF zeroes the memory, so hooks not set below stay null and are skipped: clipping to a
    // plain path, for one, adds no element. The allocation may longjmp, so this must run inside a
    // MuPDF error frame.
    auto* device = reinterpret_cast<CollectingDevice*>(fz_new_device_of_size(ctx, sizeof(CollectingDevice)));
    device->collector = &collector;
    fz_device& base = device->super;
    base.fill_path = FillPath;
    base.stroke_path = StrokePath;
    base.fill_text = FillText;
    base.stroke_text = StrokeText;
    base.clip_text = ClipText;
    base.clip_stroke_text = ClipStrokeText;
    base.ignore_text = IgnoreText;
    base.fill_shade = FillShade;
    base.fill_image = FillImage;
    base.fill_image_mask = FillImageMask;
    base.clip_image_mask = ClipImageMask;
    base.begin_mask = BeginMask;
    base.end_mask = EndMask;
    base.begin_group = BeginGroup;
    base.end_group = EndGroup;
    base.begin_tile = BeginTile;
    base.end_tile = EndTile;
    return &base;
}

}  // namespace

std::unique_ptr<sdk::PageContentRecord> ReadPageContent(const PdfPage& page) {
    auto content = std::make_unique<sdk::PageContentRecord>();
    ContentCollector collector(*content);
    fz_context* ctx = Mupdf();
    // Declared outside the guarded call so that a longjmp cannot skip its destructor, and after
    // the collector so that it is dropped first.
    MupdfPtr<fz_device> device;
    pdf_page* loaded = page.get();
    Guarded(
        [&]() noexcept {
            device.reset(NewCollectingDevice(ctx, collector));
            fz_run_page_contents(ctx, &loaded->super, device.get(), fz_identity, nullptr);
            fz_close_device(ctx, device.get());
        },
        sdk::kErrorBadPage);
    // Reached only when MuPDF raised nothing, since Guarded throws otherwise; either throw frees
    // the partial tree through content.
    if (collector.failed()) {
        throw sdk::HostError(sdk::kErrorOutOfMemory, "out of memory while listing page content");
    }
    return content;
}

}  // namespace host
