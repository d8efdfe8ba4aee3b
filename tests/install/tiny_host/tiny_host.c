/* A host written by someone else: built against an installed Mervo (its CMake package or
 * pkg-config file), it loads the installed plug-in and lists the class table.
 *
 *   tiny_host PLUGIN     prints "version V", then one line per class: "KIND NAME"
 */
#include <dlfcn.h>
#include <mervo/protocol.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: tiny_host PLUGIN\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "tiny_host: %s\n", dlerror());
    return 1;
  }
  MervoDllGetInterfaceFn get_interface = (MervoDllGetInterfaceFn)dlsym(library, "DllGetInterface");
  MervoDllGetClassInfoFn get_class_info = (MervoDllGetClassInfoFn)dlsym(library, "DllGetClassInfo");
  if (!get_interface || !get_class_info) {
    fprintf(stderr, "tiny_host: the entry points are missing\n");
    return 1;
  }
  MervoHostServices services = {sizeof services, MERVO_PROTOCOL_VERSION, NULL, NULL};
  MervoLibraryInfo info = {0};
  if (MERVO_FAILED(get_interface(&services, &info))) {
    fprintf(stderr, "tiny_host: DllGetInterface failed\n");
    return 1;
  }
  printf("version %s\n", info.version ? info.version : "?");
  for (uint32_t index = 0;; ++index) {
    MervoClassInfo c;
    const MervoResult result = get_class_info(index, &c);
    if (result == MERVO_E_NOT_FOUND) break;
    if (MERVO_FAILED(result)) {
      fprintf(stderr, "tiny_host: %s\n", mervo_result_text(result));
      return 1;
    }
    printf("%d %s\n", (int)c.kind, c.name);
  }
  return 0;
}
