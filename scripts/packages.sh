# shellcheck shell=bash
# Debian packages the build, the tests and the local database need. Sourced by ./quiv.

quiv_packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  dbus-daemon # the engine's tests run on a session bus of their own (dbus-run-session)
  libpq-dev postgresql-15 postgresql-contrib
  libcurl4-openssl-dev libxlsxwriter-dev
  libzip-dev # merged letters are OpenDocument packages; the tests read exported workbooks back
  libsodium-dev # password hashes (Argon2id); secrets kept in database columns are sealed
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth socat openssl
  openbox # a window manager on the tests' Xvfb: windows are drawn as on a desktop
  poppler-utils # pdftotext: the tests read the PDFs the reports write with the format's own reader
  python3 # its csv module reads the national network's receipts file as the network would
  cups-client # lpstat lists the label printers' queues; lp prints the label jobs
  cups-daemon # the label tests run a private cupsd with a raw queue, stopped and started
  libreoffice-writer-nogui libreoffice-calc-nogui # the tests open merged letters and CSV exports as a site does
  xdg-utils # xdg-open and xdg-email: merged letters, documents, exports and mail open on the desktop
  acl # setfacl: as root, lets the postgres user reach the private cluster under /root
  dpkg-dev file # ./quiv package: dpkg-shlibdeps reads the run-time libraries of the programs
  lintian # the packaging test checks the packages with it
  debootstrap xdotool xclip # the packages in a clean Debian system, its windows read on Xvfb
)

# Prints the packages that are not fully installed, one a line.
missing_packages() {
  local -A installed=()
  local name status pkg
  # One dpkg-query for all: this runs on every ./quiv call and must stay quick.
  while read -r name status; do
    [[ $status == ii ]] && installed[$name]=1
  done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${quiv_packages[@]}" 2>/dev/null || true)
  for pkg in "${quiv_packages[@]}"; do
    [[ -n ${installed[$pkg]-} ]] || echo "$pkg"
  done
}

ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages)
  ((${#missing[@]})) || return 0
  echo "quiv: missing packages: ${missing[*]}"
  if ((EUID != 0)); then
    echo "quiv: install them as root:" >&2
    echo "  sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
