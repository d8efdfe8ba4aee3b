# Mervo: the commands of the README.
#   make demo    install what is missing, build, and render every kind into ./demo
#   make test    install what is missing, build Release and run every test, then again with
#                AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target briefly
#   make bench   every kind's frame time at 1080p and 4K on one core and at 4K on 1, 2, 4 and 8
#                threads, the frei0r replay on as many, and the host's write costs
#                (bench/run_bench.py; the tables in docs/performance.md), then the join of two
#                clips against ffmpeg's xfade for four transitions (bench/join_vs_xfade.sh) and
#                every kind between moving pictures against between stills (bench_moments)
#   make fuzz    the fuzz targets, for as long as FUZZ_SECONDS says (default 600 each)
#   make windows the 32-bit Windows plug-in and its console test host (mingw-w64)
#   make install install the Release build under PREFIX (/usr/local): bin/mervo, lib/mervo/,
#                the protocol header, pkg-config and CMake files, man page, bash completion, the
#                frei0r mixers and their Kdenlive descriptions; LINK_FREI0R=1 also links the
#                mixers into ~/.frei0r-1/lib, where melt, Kdenlive and GStreamer look
#   make deb     the Debian package ./mervo_VERSION_amd64.deb (then: apt install ./mervo_*.deb)
#   make fresh-check  make demo and a render in a minimal Debian 12 root made with mmdebstrap
#                (needs root)

JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/sanitize
WINDOWS := build/windows
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 600
PREFIX ?= /usr/local
LINK_FREI0R ?=

.PHONY: all setup build demo test test-release test-sanitize test-fuzz bench fuzz windows install \
  deb fresh-check clean

all: build

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(RELEASE) -j $(JOBS)

demo: build
	$(RELEASE)/bin/mervo demo demo

test: setup test-release test-sanitize test-fuzz

test-release: build
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

test-sanitize: setup
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMERVO_SANITIZE=ON \
	  -DMERVO_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE) -j $(JOBS)
	cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# Every fuzz target for 15 s under AddressSanitizer and UndefinedBehaviorSanitizer.
test-fuzz: setup
	bash fuzz/run_all.sh 15

fuzz: setup
	bash fuzz/run_all.sh $(FUZZ_SECONDS)

bench: build
	python3 bench/run_bench.py --build $(RELEASE)
	bash bench/join_vs_xfade.sh $(RELEASE)
	taskset -c $$(($$(nproc) - 1)) $(RELEASE)/bench/bench_moments

# build/windows/windows/{mervo.x32,mervo_wintest.exe,mervo_wintext.exe}
windows: setup
	cmake -S . -B $(WINDOWS) -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DMERVO_TESTS=OFF -DMERVO_BENCH=OFF -DMERVO_HOST=OFF
	cmake --build $(WINDOWS) -j $(JOBS) --target mervo_plugin mervo_wintest mervo_wintext

install: build
	MERVO_LINK_FREI0R=$(LINK_FREI0R) cmake --install $(RELEASE) --prefix $(PREFIX)

# CPack's DEB generator over the install rules; lintian must find no errors.
deb: build
	rm -rf $(RELEASE)/package
	cpack --config $(RELEASE)/CPackConfig.cmake -B $(RELEASE)/package
	rm -f mervo_*.deb
	cp $(RELEASE)/package/mervo_*.deb .
	lintian --fail-on error mervo_*.deb

# mmdebstrap is needed only here, so it is installed only here.
fresh-check:
	@command -v mmdebstrap >/dev/null || { apt-get update -qq && \
	  apt-get install -y -qq --no-install-recommends mmdebstrap; }
	bash scripts/fresh-check

clean:
	rm -rf build
