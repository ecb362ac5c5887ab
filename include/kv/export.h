// The one export macro. Everything not marked with it has hidden visibility.
#pragma once

#define KV_EXPORT extern "C" __attribute__((visibility("default")))
#define KV_EXPORT_CPP __attribute__((visibility("default")))
