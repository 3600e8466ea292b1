n = 2000
a = [0] * (n + 1)
i = 1
while i <= n:
    a[i] = i * 7919 % 2003
    i = i + 1
i = 1
while i < n:
    j = 1
    while j <= n - i:
        k = j + 1
        if a[j] > a[k]:
            t = a[j]
            a[j] = a[k]
            a[k] = t
        j = j + 1
    i = i + 1
print(str(a[1]) + " " + str(a[1000]) + " " + str(a[2000]))
